// Trace and half-trace against their definitions, evaluated with OpenSSL's
// squaring (referenceTrace, referenceHalfTrace).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "field/field.h"
#include "field_test_support.h"

namespace curvehash::test {
namespace {

// Two fixtures share the reference helpers. The first runs once per field and compares fieldTrace
// with the sum of m repeated squares. The second runs for each pair of path and field and skips
// its test when the path is not active. That test checks halfTrace against the defining sum and
// again by substituting the result into the quadratic, where fieldTrace supplies the expected
// remainder, so a wrong trace would show in both fixtures.
class FieldTrace : public ::testing::TestWithParam<FieldCase> {
protected:
    const FieldCase& field() const { return GetParam(); }
    std::size_t k() const { return field().wordCount; }
    BnContext ctx = newBnContext();
};

// The trace is additive, so its values on x^0 to x^(m-1) determine it for every element.
TEST_P(FieldTrace, TraceOfEveryMonomialMatchesDefinition) {
    for (unsigned i = 0; i < field().m; ++i) {
        const FieldElement value = monomial(field(), i);
        EXPECT_EQ(fieldTrace(field().id, value.data()), referenceTrace(field(), value.data(), ctx.get())) << "x^" << i;
    }
}

TEST_P(FieldTrace, TraceOfRandomElementsMatchesDefinition) {
    std::mt19937_64 rng(field().m + 1);
    for (int round = 0; round < 40; ++round) {
        const FieldElement value = randomElement(rng, field());
        EXPECT_EQ(fieldTrace(field().id, value.data()), referenceTrace(field(), value.data(), ctx.get()));
    }
}

INSTANTIATE_TEST_SUITE_P(AllFields, FieldTrace, ::testing::ValuesIn(fieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The half-trace on every field path.
class HalfTrace : public ::testing::TestWithParam<std::tuple<FieldPath, FieldCase>> {
protected:
    void SetUp() override {
        if (!path_.active()) GTEST_SKIP() << fieldPathName(std::get<0>(GetParam())) << " path not available here";
    }
    const FieldCase& field() const { return std::get<1>(GetParam()); }
    std::size_t k() const { return field().wordCount; }
    BnContext ctx = newBnContext();
    // Constructed with the fixture, hence before SetUp asks for active(), and kept until the
    // fixture is destroyed after the test body.
    FieldPathScope path_{std::get<0>(GetParam())};
};

// halfTrace gives H(value with bit 0 cleared), and so z^2 + z = value when
// Tr(value) = 0 and value + 1 when Tr(value) = 1.
TEST_P(HalfTrace, SolvesTheQuadratic) {
    std::vector<FieldElement> values = edgeElements(field());
    values.push_back(monomial(field(), 2));
    std::mt19937_64 rng(field().m + 2);
    for (int round = 0; round < 60; ++round) values.push_back(randomElement(rng, field()));

    for (const FieldElement& value : values) {
        SCOPED_TRACE(hexWords(value.data(), k()));
        // H is additive, so bit 0 contributes H(1), the number of terms (m + 1) / 2 modulo 2: 142
        // and 286 give 0 for B283 and B571, 205 gives 1 for B409. Only B409 can tell whether the
        // bit was ignored.
        FieldElement evenValue = value;
        evenValue[0] &= ~Word{1};
        const FieldElement want = referenceHalfTrace(field(), evenValue.data(), ctx.get());

        FieldElement work = value;
        FieldElement z;
        // Starting from the canary's complement makes a result Word that is never written stand
        // out in the comparison.
        z.fill(~canaryWord);
        fillAbove(z.data(), k(), z.size());
        halfTrace(z.data(), field().id, work.data());
        EXPECT_EQ(hexWords(z.data(), k()), hexWords(want.data(), k()));
        EXPECT_TRUE(canaryIntact(z.data(), k(), z.size()));
        EXPECT_TRUE(canaryIntact(work.data(), k(), work.size()));

        // z^2 + z + value is the trace of value, 0 or 1.
        Bignum check = newBignum();
        const Bignum zBn = toBignum(z.data(), k());
        BN_GF2m_mod_sqr_arr(check.get(), zBn.get(), field().exponents.data(), ctx.get());
        BN_GF2m_add(check.get(), check.get(), zBn.get());
        BN_GF2m_add(check.get(), check.get(), toBignum(value.data(), k()).get());
        // Since Tr(1) = 1 for odd m, clearing a set bit 0 changes both the value and its trace by
        // 1; the two cancel, and the remainder is still Tr(value).
        EXPECT_TRUE(BN_is_word(check.get(), static_cast<BN_ULONG>(fieldTrace(field().id, value.data()))));

        // Bit 0 is never read, and out may be the value itself.
        FieldElement flipped = value;
        flipped[0] ^= 1;
        halfTrace(flipped.data(), field().id, flipped.data());
        EXPECT_EQ(hexWords(flipped.data(), k()), hexWords(want.data(), k()));
        EXPECT_TRUE(canaryIntact(flipped.data(), k(), flipped.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(PathsAndFields, HalfTrace,
                         ::testing::Combine(::testing::ValuesIn(allFieldPaths), ::testing::ValuesIn(fieldCases)),
                         PathAndFieldName{});

}  // namespace
}  // namespace curvehash::test
