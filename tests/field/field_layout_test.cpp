// The memory image of an element is the same little-endian byte string in
// both word widths, so one input gives the same result bytes in both.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "field/field.h"
#include "field_test_support.h"

namespace curvehash::test {
namespace {

constexpr int elementBytes = static_cast<int>(sizeof(FieldElement));

std::vector<std::uint8_t> lebin(const BIGNUM* value) {
    std::vector<std::uint8_t> bytes(elementBytes);
    EXPECT_GE(BN_bn2lebinpad(value, bytes.data(), elementBytes), 0);
    return bytes;
}

std::vector<std::uint8_t> memoryImage(const FieldElement& value) {
    std::vector<std::uint8_t> bytes(elementBytes);
    std::memcpy(bytes.data(), value.data(), bytes.size());
    return bytes;
}

// The element's integer as little-endian bytes, taken by shifts: the memory
// image on a little-endian host, and the same string on any host.
std::vector<std::uint8_t> integerBytes(const FieldElement& value) {
    std::vector<std::uint8_t> bytes(elementBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(value[i * 8 / wordBits] >> (i * 8 % wordBits));
    return bytes;
}

TEST(FieldLayout, ElementBytesAreTheLittleEndianInteger) {
    if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "little-endian hosts only";
    static_assert(sizeof(FieldElement) == 72);
    std::mt19937_64 rng(12);
    for (const FieldCase& field : fieldCases) {
        for (int round = 0; round < 20; ++round) {
            FieldElement value = randomElement(rng, field);
            fillAbove(value.data(), field.wordCount, value.size(), 0);
            EXPECT_EQ(memoryImage(value), lebin(toBignum(value.data(), field.wordCount).get()));
        }
    }
}

// A chain of every operation on byte-defined inputs, followed step by step
// by OpenSSL and compared as little-endian byte strings, which do not depend
// on W, on each path.
TEST(FieldLayout, ChainOfOperationsGivesTheSameBytesAsOpenSsl) {
    BnContext ctx = newBnContext();
    for (const FieldPath path : availableFieldPaths()) {
        FieldPathScope scope(path);
        std::mt19937_64 rng(13);
        for (const FieldCase& field : fieldCases) {
            SCOPED_TRACE(testing::Message() << fieldPathName(path) << " path, " << field.name);
            const std::size_t k = field.wordCount;
            FieldElement value = randomElement(rng, field);
            fillAbove(value.data(), k, value.size(), 0);
            const FieldElement other = randomElement(rng, field);
            Bignum want = toBignum(value.data(), k);
            const Bignum otherBn = toBignum(other.data(), k);
            for (int step = 0; step < 30; ++step) {
                // value <- (value^2 * other)^-1 + value
                FieldElement t{};
                fieldSquare(t.data(), field.id, value.data());
                fieldMul(t.data(), field.id, t.data(), other.data());
                fieldInvert(t.data(), field.id, t.data());
                wordsXor(value.data(), value.data(), t.data(), k);

                Bignum s = newBignum();
                BN_GF2m_mod_sqr_arr(s.get(), want.get(), field.exponents.data(), ctx.get());
                BN_GF2m_mod_mul_arr(s.get(), s.get(), otherBn.get(), field.exponents.data(), ctx.get());
                if (!BN_is_zero(s.get())) BN_GF2m_mod_inv_arr(s.get(), s.get(), field.exponents.data(), ctx.get());
                BN_GF2m_add(want.get(), want.get(), s.get());

                ASSERT_EQ(integerBytes(value), lebin(want.get())) << "step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace curvehash::test
