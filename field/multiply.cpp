// Multiplication: left-to-right comb over 4-bit windows of the multiplier
// (López–Dahab), from a per-call table of the 16 multiples of the
// multiplicand, computed column by column.
//
// table[u] = u(x) * b for the 16 polynomials u of degree below 4 (b the
// multiplicand); a row fits in k Words, because m + 3 bits do for all three
// fields in both word widths. For each window position i of the multiplier's
// Words, from the top down, the accumulator moves up by 4 bits and gains,
// at Word offset j, the row that window i of multiplier Word j picks:
//   acc <- acc * x^4 + sum over j of table[window_i(a_j)] * x^(jW).
// That is W / 4 passes where the bit-by-bit comb took W.
//
// Each pass goes over the accumulator's Words from the top down: Word c of
// the new value is the shifted Words c and c - 1 of the old one plus Word
// c - j of every row j that reaches it, summed in a register and stored
// once. Adding the rows one after another into the accumulator in memory
// would chain every Word's k additions through store-to-load forwarding,
// and that latency, not the number of instructions, set the pace.
//
// The double-length result is reduced at the end, so `out` is written only
// after both operands have been read.
#include <bit>

#include "field/field.h"
#include "field/field_portable.h"
#include "field/field_shape.h"

namespace curvehash {
namespace {

constexpr unsigned windowBits = 4;
constexpr unsigned rowCount = 1u << windowBits;
constexpr Word windowMask = rowCount - 1;
constexpr unsigned windowPositions = wordBits / windowBits;

// rows[u] <- u(x) * rows[1] for u = 0 .. 15, from rows[1]: rows[2], rows[4]
// and rows[8] by shifting, every other row as the sum of two before it.
template <std::size_t N, std::size_t Stride>
void fillMultiples(Word (&rows)[rowCount][Stride]) {
    auto doubleRow = [&](unsigned to, unsigned from) {
        Word carry = 0;
#pragma GCC unroll 20
        for (std::size_t t = 0; t < N; ++t) {
            const Word word = rows[from][t];
            rows[to][t] = (word << 1) | carry;
            carry = word >> (wordBits - 1);
        }
    };
    auto sumRows = [&](unsigned to, unsigned left, unsigned right) {
#pragma GCC unroll 20
        for (std::size_t t = 0; t < N; ++t) rows[to][t] = rows[left][t] ^ rows[right][t];
    };
#pragma GCC unroll 20
    for (std::size_t t = 0; t < N; ++t) rows[0][t] = 0;
    doubleRow(2, 1);
    sumRows(3, 2, 1);
    doubleRow(4, 2);
    sumRows(5, 4, 1);
    sumRows(6, 4, 2);
    sumRows(7, 4, 3);
    doubleRow(8, 4);
#pragma GCC unroll 8
    for (unsigned u = 1; u < 8; ++u) sumRows(8 + u, 8, u);
}

template <class Field>
void mulIn(Word* out, const Word* multiplier, const Word* multiplicand) {
    constexpr std::size_t k = Field::k;
    static_assert(Field::m + windowBits - 1 <= k * wordBits, "a table row must fit in k Words");
    // Words of the product, whose top bit is 2m - 2.
    constexpr std::size_t productWords = Field::highWord + 1;
    // Rows a power of two of Words apart make the row address one shift.
    Word table[rowCount][std::bit_ceil(k)];
#pragma GCC unroll 20
    for (std::size_t t = 0; t < k; ++t) table[1][t] = multiplicand[t];
    fillMultiples<k>(table);

    Word acc[2 * k] = {};
    for (unsigned i = windowPositions; i-- > 0;) {
        const unsigned shift = windowBits * i;
        const Word* row[k];
#pragma GCC unroll 20
        for (std::size_t j = 0; j < k; ++j) row[j] = table[(multiplier[j] >> shift) & windowMask];
        // Word c from the top down, so that Word c - 1 is still the old one.
#pragma GCC unroll 40
        for (std::size_t down = 0; down < productWords; ++down) {
            const std::size_t c = productWords - 1 - down;
            Word v = acc[c] << windowBits;
            if (c > 0) v |= acc[c - 1] >> (wordBits - windowBits);
#pragma GCC unroll 20
            for (std::size_t j = 0; j < k; ++j)
                if (j <= c && c < j + k) v ^= row[j][c - j];
            acc[c] = v;
        }
    }
    Field::reduce(out, acc);
}

}  // namespace

void fieldMulPortable(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand) {
    visitFieldShape(field, [&]<class Field>(Field) { mulIn<Field>(out, multiplier, multiplicand); });
}

}  // namespace curvehash
