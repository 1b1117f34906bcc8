// The constant tables against the rules that define them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "field/field.h"
#include "field/field_tables.h"
#include "field_test_support.h"

namespace curvehash::test {
namespace {

TEST(FieldTables, BitMaskAndSpreadTables) {
    for (unsigned i = 0; i < wordBits; ++i) EXPECT_EQ(bitMask[i], Word{1} << i) << i;

    // spreadLow[b] is the square of b as a polynomial: OpenSSL's square
    // modulo x^17, which no square of a byte reaches.
    const int noReduction[] = {17, 0, -1};
    BnContext ctx = newBnContext();
    for (unsigned b = 0; b < 256; ++b) {
        Bignum byte = newBignum();
        BN_set_word(byte.get(), b);
        Bignum square = newBignum();
        BN_GF2m_mod_sqr_arr(square.get(), byte.get(), noReduction, ctx.get());
        EXPECT_EQ(spreadLow[b], static_cast<Word>(BN_get_word(square.get()))) << b;
        EXPECT_EQ(spreadHigh[b], static_cast<Word>(BN_get_word(square.get()) << 16)) << b;
    }
    const Word lowStart[] = {0, 1, 4, 5, 16, 17, 20, 21, 64, 65, 68, 69, 80, 81, 84, 85};
    EXPECT_TRUE(std::equal(std::begin(lowStart), std::end(lowStart), spreadLow.begin()));
}

struct HalfTraceTableCase {
    const FieldCase& field;
    const Word* table;
    std::size_t rows;
    std::vector<std::size_t> traceOneRows;  // rows whose exponent has trace 1
};

// Row i is H(x^(2i+1)): reduced, equal to the defining sum, and a solution
// of row^2 + row = x^(2i+1) (+ 1 for the rows of trace-1 exponents).
TEST(FieldTables, HalfTraceRowsFollowTheirRule) {
    const HalfTraceTableCase cases[] = {
        {fieldCases[0], halfTraceTable283, halfTraceRows283, {135}},
        {fieldCases[1], halfTraceTable409, halfTraceRows409, {}},
        {fieldCases[2], halfTraceTable571, halfTraceRows571, {280, 284}},
    };
    BnContext ctx = newBnContext();
    for (const HalfTraceTableCase& c : cases) {
        const std::size_t k = c.field.wordCount;
        ASSERT_EQ(c.rows, (c.field.m - 1) / 2);
        for (std::size_t i = 0; i < c.rows; ++i) {
            SCOPED_TRACE(testing::Message() << c.field.name << " row " << i);
            const Word* row = c.table + i * k;
            const FieldElement x = monomial(c.field, static_cast<unsigned>(2 * i + 1));
            EXPECT_EQ(hexWords(row, k), hexWords(referenceHalfTrace(c.field, x.data(), ctx.get()).data(), k));

            const Bignum rowBn = toBignum(row, k);
            EXPECT_LE(BN_num_bits(rowBn.get()), static_cast<int>(c.field.m));
            Bignum check = newBignum();
            BN_GF2m_mod_sqr_arr(check.get(), rowBn.get(), c.field.exponents.data(), ctx.get());
            BN_GF2m_add(check.get(), check.get(), rowBn.get());
            BN_GF2m_add(check.get(), check.get(), toBignum(x.data(), k).get());
            const bool traceOne = std::find(c.traceOneRows.begin(), c.traceOneRows.end(), i) != c.traceOneRows.end();
            EXPECT_TRUE(BN_is_word(check.get(), traceOne ? 1 : 0));
        }
    }
}

}  // namespace
}  // namespace curvehash::test
