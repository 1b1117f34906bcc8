// The constant tables of the carry-less-multiply backend, re-derived from
// their rules: the multi-squaring and half-trace tables (the GFNI block
// matrices too) with OpenSSL's field arithmetic, the nibble-spread table as
// carry-less squares.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_fields.h"
#include "field_test_support.h"

#if CURVEHASH_HAVE_CARRYLESS
#include "field/clmul/half_trace_chunk_tables.h"
#include "field/clmul/multi_square_tables.h"
#endif

namespace curvehash::test {
namespace {

using clmul::Limb;

TEST(ClmulTables, NibbleSpreadHoldsTheSquareOfEachNibble) {
    for (unsigned v = 0; v < 16; ++v) {
        unsigned square = 0;  // v times v, carry-less
        for (unsigned j = 0; j < 4; ++j)
            if ((v >> j) & 1u) square ^= v << j;
        EXPECT_EQ(clmul::nibbleSpread[v], square) << "nibble " << v;
    }
}

#if CURVEHASH_HAVE_CARRYLESS

using Limbs = std::array<Limb, 9>;

Limbs limbsOf(const BIGNUM* value, std::size_t limbCount) {
    std::array<unsigned char, sizeof(Limbs)> bytes{};
    EXPECT_GE(BN_bn2lebinpad(value, bytes.data(), static_cast<int>(8 * limbCount)), 0);
    Limbs out{};
    std::memcpy(out.data(), bytes.data(), 8 * limbCount);  // the limb kernels run on little-endian hosts only
    return out;
}

// A chunk table of a linear map L holds, in row (c, v), L(v * x^(4c)): the
// sum of images[i] = L(x^i) over the set bits i = 4c + j of the chunk below
// m (x^(8c) and 8c + j for Bits = 8). With Odd, the table covers the odd
// exponents only, in chunks of b = Field::oddChunkBits bits: row (c, v) is
// the sum of images[2k + 1] over the set bits j of v, k = bc + j below
// (m - 1) / 2. Returns "" when every row is right, else where the first
// wrong row is and how many there are.
template <class Field, bool Odd = false, unsigned Bits = 4>
std::string chunkTableMismatch(const Limb* table, const std::vector<Limbs>& images) {
    std::size_t wrongRows = 0;
    std::string firstWrong;
    constexpr unsigned bits = Odd ? Field::oddChunkBits : Bits;
    constexpr unsigned values = 1u << bits;
    constexpr unsigned positions = Odd ? Field::oddBits : Field::m;
    for (unsigned c = 0; c < (positions + bits - 1) / bits; ++c) {
        for (unsigned v = 0; v < values; ++v) {
            Limbs want{};
            for (unsigned j = 0; j < bits; ++j) {
                const unsigned k = bits * c + j;
                if (((v >> j) & 1u) == 0 || k >= positions) continue;
                for (unsigned w = 0; w < Field::limbs; ++w) want[w] ^= images[Odd ? 2 * k + 1 : k][w];
            }
            const Limb* row = table + (std::size_t{values} * c + v) * Field::limbs;
            if (std::memcmp(row, want.data(), 8 * Field::limbs) != 0 && wrongRows++ == 0)
                firstWrong = "chunk " + std::to_string(c) + ", value " + std::to_string(v);
        }
    }
    if (wrongRows == 0) return "";
    return std::to_string(wrongRows) + " wrong rows, the first at " + firstWrong;
}

// Row (c, v) of the table for length l must be (v * x^(4c))^(2^l) mod f:
// with X = x^(2^l) from l squarings, the image of x^i is X^i, and a row is
// the sum of the images of its chunk's bits below m.
template <class Field>
void expectTablesFollowRule(const FieldCase& field, const Limb (*tables)[Field::tableLimbs]) {
    ASSERT_EQ(field.m, Field::m);
    BnContext ctx = newBnContext();
    const auto lengths = clmul::multiSquareTableLengths<Field>();
    for (std::size_t t = 0; t < lengths.size(); ++t) {
        Bignum frobenius = newBignum();
        BN_set_bit(frobenius.get(), 1);
        for (unsigned i = 0; i < lengths[t]; ++i)
            BN_GF2m_mod_sqr_arr(frobenius.get(), frobenius.get(), field.exponents.data(), ctx.get());
        std::vector<Limbs> images;
        Bignum power = newBignum();
        BN_one(power.get());
        for (unsigned i = 0; i < Field::m; ++i) {
            images.push_back(limbsOf(power.get(), Field::limbs));
            BN_GF2m_mod_mul_arr(power.get(), power.get(), frobenius.get(), field.exponents.data(), ctx.get());
        }

        EXPECT_EQ(chunkTableMismatch<Field>(tables[t], images), "") << field.name << ", length " << lengths[t];
    }
}

TEST(ClmulTables, MultiSquareTablesFollowTheirRule) {
    expectTablesFollowRule<clmul::LimbField283>(fieldCases[0], clmul::multiSquareTables283);
    expectTablesFollowRule<clmul::LimbField409>(fieldCases[1], clmul::multiSquareTables409);
    expectTablesFollowRule<clmul::LimbField571>(fieldCases[2], clmul::multiSquareTables571);
}

// Row (c, v) of a half-trace table must be H(v * x^(4c)), with H(x^i) from
// its definition, x^i + x^(4i) + ... + x^(i 4^n), in OpenSSL's arithmetic.
template <class Field, bool Odd = false, unsigned Bits = 4>
void expectHalfTraceTableFollowsRule(const FieldCase& field, const Limb* table) {
    ASSERT_EQ(field.m, Field::m);
    BnContext ctx = newBnContext();
    const int terms = static_cast<int>((Field::m - 1) / 2 + 1);
    std::vector<Limbs> images;
    for (unsigned i = 0; i < Field::m; ++i) {
        Bignum monomial = newBignum();
        BN_set_bit(monomial.get(), static_cast<int>(i));
        images.push_back(limbsOf(sumOfRepeatedSquares(field, monomial.get(), terms, 2, ctx.get()).get(), Field::limbs));
    }
    EXPECT_EQ((chunkTableMismatch<Field, Odd, Bits>(table, images)), "")
        << field.name << (Odd ? ", odd bits" : "") << ", chunks of " << Bits << " bits";
}

TEST(ClmulTables, HalfTraceTablesFollowTheirRule) {
    expectHalfTraceTableFollowsRule<clmul::LimbField283>(fieldCases[0], clmul::halfTraceChunkTable283);
    expectHalfTraceTableFollowsRule<clmul::LimbField409>(fieldCases[1], clmul::halfTraceChunkTable409);
    expectHalfTraceTableFollowsRule<clmul::LimbField571>(fieldCases[2], clmul::halfTraceChunkTable571);
    expectHalfTraceTableFollowsRule<clmul::LimbField283, false, 8>(fieldCases[0], clmul::halfTraceByteTable283);
    expectHalfTraceTableFollowsRule<clmul::LimbField409, true>(fieldCases[1], clmul::halfTraceOddTable409);
    expectHalfTraceTableFollowsRule<clmul::LimbField571, true>(fieldCases[2], clmul::halfTraceOddTable571);
}

#if CURVEHASH_HAVE_CLMUL
// Block (i, j) of the GFNI block matrix, GF2P8AFFINEQB's qword, holds in bit
// s of byte 7 - r whether input bit 8j + s reaches bit 8i + r of the
// half-trace: H(x^e) from its definition, e = 8j + s, where bit 0 reaches
// nothing (the half-trace routines ignore it); or, over the gathered odd
// bits, e = 2(8j + s) + 1. Exponents at or above m reach nothing.
template <class Field>
void expectBlockMatrixFollowsRule(const FieldCase& field, const Limb* table) {
    ASSERT_EQ(field.m, Field::m);
    BnContext ctx = newBnContext();
    const int terms = static_cast<int>((Field::m - 1) / 2 + 1);
    std::size_t wrongBlocks = 0;
    std::string firstWrong;
    for (unsigned j = 0; j < Field::blockColumns; ++j) {
        Limbs images[8] = {};
        for (unsigned s = 0; s < 8; ++s) {
            const unsigned exponent = Field::blockMatrixOfOddBits ? 2 * (8 * j + s) + 1 : 8 * j + s;
            if (exponent == 0 || exponent >= Field::m) continue;
            Bignum monomial = newBignum();
            BN_set_bit(monomial.get(), static_cast<int>(exponent));
            images[s] = limbsOf(sumOfRepeatedSquares(field, monomial.get(), terms, 2, ctx.get()).get(), Field::limbs);
        }
        for (unsigned i = 0; i < 8 * Field::blockRowGroups; ++i) {
            Limb want = 0;
            for (unsigned r = 0; r < 8; ++r)
                for (unsigned s = 0; s < 8; ++s) {
                    const unsigned out = 8 * i + r;
                    if (out < 64 * Field::limbs && ((images[s][out / 64] >> (out % 64)) & 1u) != 0)
                        want |= Limb{1} << (8 * (7 - r) + s);
                }
            if (table[(std::size_t{j} * Field::blockRowGroups + i / 8) * 8 + i % 8] != want && wrongBlocks++ == 0)
                firstWrong = "block (" + std::to_string(i) + ", " + std::to_string(j) + ")";
        }
    }
    EXPECT_EQ(wrongBlocks, 0u) << field.name << ": the first wrong one is " << firstWrong;
}

TEST(ClmulTables, HalfTraceBlockMatricesFollowTheirRule) {
    expectBlockMatrixFollowsRule<clmul::LimbField283>(fieldCases[0], clmul::halfTraceBlockMatrix283);
    expectBlockMatrixFollowsRule<clmul::LimbField409>(fieldCases[1], clmul::halfTraceBlockMatrix409);
    expectBlockMatrixFollowsRule<clmul::LimbField571>(fieldCases[2], clmul::halfTraceBlockMatrix571);
}
#endif

#endif

}  // namespace
}  // namespace curvehash::test
