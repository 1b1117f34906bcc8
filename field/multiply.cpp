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
// once (per group of rows, see rowGroup). Adding the rows one after another
// into the accumulator in memory would chain every Word's k additions
// through store-to-load forwarding, and that latency, not the number of
// instructions, set the pace.
//
// The double-length result is reduced at the end, so `out` is written only
// after both operands have been read.
#include <algorithm>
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
// Multiplier Words whose rows one sweep over the accumulator adds: as many
// row addresses as stay in registers (7 measured fastest, for k from 5 to
// 18); the rows of the Words above take further sweeps.
constexpr std::size_t rowGroup = 7;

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
        // The rows of multiplier Words G .. G + rowGroup - 1 (those below
        // k), over the accumulator Words they reach; the first group also
        // shifts the whole accumulator, from the top down, so that Word
        // c - 1 is still the old one.
        auto addGroup = [&]<std::size_t G>() {
            constexpr bool first = G == 0;
            constexpr std::size_t rows = std::min(rowGroup, k - G);
            const Word* row[rows];
#pragma GCC unroll 20
            for (std::size_t j = 0; j < rows; ++j) row[j] = table[(multiplier[G + j] >> shift) & windowMask];
            constexpr std::size_t low = first ? 0 : G;
            constexpr std::size_t high = first ? productWords - 1 : std::min(productWords - 1, G + rows + k - 2);
#pragma GCC unroll 40
            for (std::size_t down = 0; down <= high - low; ++down) {
                const std::size_t c = high - down;
                Word v = acc[c];
                if constexpr (first) {
                    v <<= windowBits;
                    if (c > 0) v |= acc[c - 1] >> (wordBits - windowBits);
                }
#pragma GCC unroll 20
                for (std::size_t j = 0; j < rows; ++j)
                    if (G + j <= c && c < G + j + k) v ^= row[j][c - G - j];
                acc[c] = v;
            }
        };
        static_assert(k <= 3 * rowGroup);
        addGroup.template operator()<0>();
        if constexpr (k > rowGroup) addGroup.template operator()<rowGroup>();
        if constexpr (k > 2 * rowGroup) addGroup.template operator()<2 * rowGroup>();
    }
    Field::reduce(out, acc);
}

}  // namespace

void fieldMulPortable(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand) {
    visitFieldShape(field, [&]<class Field>(Field) { mulIn<Field>(out, multiplier, multiplicand); });
}

}  // namespace curvehash
