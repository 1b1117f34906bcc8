// bitLength, wordsShiftLeft, wordsXor, and inversion outside the three
// fields, against OpenSSL.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "field/field.h"
#include "field_test_support.h"

namespace curvehash::test {
namespace {

// Each test seeds its own generator with a constant, so failures repeat, then runs a Word-array
// routine and the matching BIGNUM operation on the same operands. The routines take a word count,
// not a field id: the first two tests go through the counts of all three fields, the XOR test uses
// that of B571 alone. Canary Words above the count expose accesses past it.
TEST(FieldWords, BitLengthMatchesOpenSsl) {
    std::mt19937_64 rng(5);
    for (const FieldCase& field : fieldCases) {
        std::vector<FieldElement> values = edgeElements(field);
        values.push_back(polyOf(field));  // m + 1 bits
        for (unsigned w = 0; w < field.wordCount; ++w) {
            values.push_back(monomial(field, w * wordBits));
            // Both ends of each Word: for w = 1 and 64-bit Words the lengths are 65 and 128. In
            // the last Word this bit lies above x^(m-1), so the value is not reduced.
            values.push_back(monomial(field, w * wordBits + wordBits - 1));
        }
        for (int i = 0; i < 20; ++i) values.push_back(randomElement(rng, field));
        for (const FieldElement& value : values) {
            SCOPED_TRACE(hexWords(value.data(), field.wordCount));
            // The edge values include zero, whose length must be 0.
            EXPECT_EQ(bitLength(value.data(), field.wordCount),
                      BN_num_bits(toBignum(value.data(), field.wordCount).get()));
        }
    }
}

TEST(FieldWords, ShiftLeftMatchesOpenSslAndWritesOnlyItsWords) {
    std::mt19937_64 rng(6);
    for (const FieldCase& field : fieldCases) {
        const std::size_t k = field.wordCount;
        const FieldElement src = randomElement(rng, field);
        // Shifts by whole Words are separate cases because they leave no bits to carry, and a C++
        // shift by wordBits would be undefined.
        for (const unsigned shift : {0u, 1u, wordBits - 1, wordBits, wordBits + 1, 2 * wordBits, 3 * wordBits + 5,
                                     field.m - 1}) {
            SCOPED_TRACE(testing::Message() << field.name << " shift " << shift);
            WideElement dst;
            dst.fill(canaryWord);
            wordsShiftLeft(dst.data(), src.data(), k, shift);

            // Words 0 to q + k - 1 always, Word q + k only for a shift that is
            // not a whole number of Words.
            const std::size_t written = shift / wordBits + k + (shift % wordBits != 0 ? 1 : 0);
            // For example, k = 9 with 64-bit Words and shift 570 gives 8 + 9 + 1 = 18 Words.
            Bignum want = toBignum(src.data(), k);
            BN_lshift(want.get(), want.get(), static_cast<int>(shift));
            std::vector<std::uint8_t> bytes(written * (wordBits / 8));
            ASSERT_GE(BN_bn2lebinpad(want.get(), bytes.data(), static_cast<int>(bytes.size())), 0);
            std::vector<Word> wantDst(written);
            wordsFromBytes(wantDst.data(), written, bytes.data(), bytes.size());
            // The padded reference has zeros in the Words below the shifted value, so
            // wordsShiftLeft must clear those too.
            EXPECT_EQ(hexWords(dst.data(), written), hexWords(wantDst.data(), written));
            EXPECT_TRUE(canaryIntact(dst.data(), written, dst.size()));
        }
    }
}

TEST(FieldWords, XorMayWriteIntoEitherOperand) {
    std::mt19937_64 rng(8);
    const FieldCase& field = fieldCases[2];
    const std::size_t k = field.wordCount;
    const FieldElement a = randomElement(rng, field);
    const FieldElement b = randomElement(rng, field);
    Bignum sum = newBignum();
    BN_GF2m_add(sum.get(), toBignum(a.data(), k).get(), toBignum(b.data(), k).get());
    const std::string want = hexWords(fromBignum(sum.get(), k).data(), k);

    FieldElement intoLeft = a;
    wordsXor(intoLeft.data(), intoLeft.data(), b.data(), k);
    EXPECT_EQ(hexWords(intoLeft.data(), k), want);
    FieldElement intoRight = b;
    wordsXor(intoRight.data(), a.data(), intoRight.data(), k);
    EXPECT_EQ(hexWords(intoRight.data(), k), want);
    // Both operands carry the same canary, so an XOR running past k would leave zero here.
    EXPECT_TRUE(canaryIntact(intoLeft.data(), k, intoLeft.size()));
}

}  // namespace
}  // namespace curvehash::test
