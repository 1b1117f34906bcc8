// Multiplication: left-to-right comb over 4-bit windows of the multiplier
// (López–Dahab), run on 16-byte vectors whose lanes work on separate parts
// of the multiplicand.
//
// The multiplicand b is cut into `lanes` parts of whole Words, b = sum over
// q of b_q * x^(start_q W) (2 parts in the 64-bit width, 4 in the 32-bit
// one). Lane q of every vector computes a * b_q, where a is the multiplier:
// all lanes take the same steps, because the steps are picked by the
// windows of a alone, so the vector code is the scalar comb with every
// operation done for all parts at once. The compilers turn the vector type
// into SSE2 on x86-64 and into plain Word operations where the processor
// has no such registers; it needs no instruction-set choice at run time.
//
// table[u] = u(x) * b_q in lane q, for the 16 polynomials u of degree below
// 4, in rowWords vectors. For each window position i of the multiplier's
// Words, from the top down, the accumulator moves up by 4 bits and gains,
// at Word offset j, the row that window i of multiplier Word j picks:
//   acc <- acc * x^4 + sum over j of table[window_i(a_j)] * x^(jW).
// That is W / 4 passes where the bit-by-bit comb took W.
//
// Each pass goes over the accumulator's vectors from the top down: vector c
// of the new value is the shifted vectors c and c - 1 of the old one plus
// vector c - j of every row j that reaches it, summed in a register and
// stored once (per group of rows, see rowGroup). Adding the rows one after
// another into the accumulator in memory would chain every vector's k
// additions through store-to-load forwarding, and that latency, not the
// number of instructions, would set the pace.
//
// At the end the lane products a * b_q are added at Word offsets start_q and
// the double-length result is reduced, so `out` is written only after both
// operands have been read.
#include <algorithm>
#include <utility>

#include "field/field.h"
#include "field/field_portable.h"
#include "field/field_shape.h"

namespace curvehash {
namespace {

// A GCC and Clang extension: Words side by side, with the arithmetic
// operators applied lane by lane.
using WordVector = Word __attribute__((vector_size(16)));
constexpr std::size_t lanes = sizeof(WordVector) / sizeof(Word);

constexpr unsigned windowBits = 4;
constexpr unsigned rowCount = 1u << windowBits;
constexpr Word windowMask = rowCount - 1;
constexpr unsigned windowPositions = wordBits / windowBits;
// Multiplier Words whose rows one sweep over the accumulator adds: as many
// row addresses as stay in registers (groups of 5 to 9 measured alike); the
// rows of the Words above take further sweeps.
constexpr std::size_t rowGroup = 7;

// How the multiplicand of a field is cut into one part per lane.
template <class Field>
struct LaneSplit {
    static constexpr std::size_t k = Field::k;
    // A row holds u(x) * b_q, windowBits - 1 bits longer than b_q: every
    // part but the top one takes one Word fewer than a row has, the top part
    // may fill a row, because its top Word has room for those bits. So rows
    // of rowWords take (lanes - 1) * (rowWords - 1) + rowWords Words at most,
    // and rowWords is the least for which that reaches k.
    static constexpr std::size_t rowWords = (k + lanes - 1 + lanes - 1) / lanes;
    static constexpr std::size_t lowPartWords = rowWords - 1;
    static constexpr std::size_t topPartStart = (lanes - 1) * lowPartWords;
    static constexpr std::size_t topPartWords = k - topPartStart;

    static constexpr std::size_t start(std::size_t lane) { return lane * lowPartWords; }
    static constexpr std::size_t words(std::size_t lane) { return lane + 1 < lanes ? lowPartWords : topPartWords; }

    // Words of the accumulator: every row reaches up to Word k + rowWords -
    // 2, and a * b_q has at most k + lowPartWords Words for a lower part and
    // the product's top Word less topPartStart for the top part.
    static constexpr std::size_t accWords = std::max(k + rowWords - 1, Field::highWord + 1 - topPartStart);

    static_assert(topPartWords >= 1 && topPartWords <= rowWords, "every lane needs a part that fits a row");
    static_assert(Field::m + windowBits - 1 <= k * wordBits, "a row of the top part must fit in its Words");
};

// rows[u] <- u(x) * rows[1] for u = 0 .. 15, from rows[1]: rows[2], rows[4]
// and rows[8] by shifting, every other row as the sum of two before it.
template <std::size_t N>
void fillMultiples(WordVector (&rows)[rowCount][N]) {
    auto doubleRow = [&](unsigned to, unsigned from) {
        WordVector carry{};
#pragma GCC unroll 20
        for (std::size_t t = 0; t < N; ++t) {
            const WordVector word = rows[from][t];
            rows[to][t] = (word << 1) | carry;
            carry = word >> (wordBits - 1);
        }
    };
    auto sumRows = [&](unsigned to, unsigned left, unsigned right) {
#pragma GCC unroll 20
        for (std::size_t t = 0; t < N; ++t) rows[to][t] = rows[left][t] ^ rows[right][t];
    };
#pragma GCC unroll 20
    for (std::size_t t = 0; t < N; ++t) rows[0][t] = WordVector{};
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
    using Split = LaneSplit<Field>;
    constexpr std::size_t k = Field::k;
    constexpr std::size_t rowWords = Split::rowWords;
    constexpr std::size_t accWords = Split::accWords;

    WordVector table[rowCount][rowWords];
#pragma GCC unroll 20
    for (std::size_t t = 0; t < rowWords; ++t)
#pragma GCC unroll 4
        for (std::size_t q = 0; q < lanes; ++q)
            table[1][t][q] = t < Split::words(q) ? multiplicand[Split::start(q) + t] : 0;
    fillMultiples(table);

    WordVector acc[accWords] = {};
    for (unsigned i = windowPositions; i-- > 0;) {
        const unsigned shift = windowBits * i;
        // The rows of multiplier Words G .. G + rowGroup - 1 (those below
        // k), over the accumulator vectors they reach; the first group also
        // shifts the whole accumulator, from the top down, so that vector
        // c - 1 is still the old one.
        auto addGroup = [&]<std::size_t G>() {
            constexpr bool first = G == 0;
            constexpr std::size_t rows = std::min(rowGroup, k - G);
            const WordVector* row[rows];
#pragma GCC unroll 20
            for (std::size_t j = 0; j < rows; ++j) row[j] = table[(multiplier[G + j] >> shift) & windowMask];
            constexpr std::size_t low = first ? 0 : G;
            constexpr std::size_t high = first ? accWords - 1 : std::min(accWords - 1, G + rows + rowWords - 2);
#pragma GCC unroll 40
            for (std::size_t down = 0; down <= high - low; ++down) {
                const std::size_t c = high - down;
                WordVector v = acc[c];
                if constexpr (first) {
                    v <<= windowBits;
                    if (c > 0) v |= acc[c - 1] >> (wordBits - windowBits);
                }
#pragma GCC unroll 20
                for (std::size_t j = 0; j < rows; ++j)
                    if (G + j <= c && c < G + j + rowWords) v ^= row[j][c - G - j];
                acc[c] = v;
            }
        };
        [&]<std::size_t... g>(std::index_sequence<g...>) {
            (addGroup.template operator()<g * rowGroup>(), ...);
        }(std::make_index_sequence<(k + rowGroup - 1) / rowGroup>{});
    }

    // Words of the product, whose top bit is 2m - 2; the lane products
    // have nothing above it.
    constexpr std::size_t productWords = Field::highWord + 1;
    Word wide[productWords] = {};
#pragma GCC unroll 4
    for (std::size_t q = 0; q < lanes; ++q)
#pragma GCC unroll 40
        for (std::size_t c = 0; c < accWords; ++c)
            if (Split::start(q) + c < productWords) wide[Split::start(q) + c] ^= acc[c][q];
    Field::reduce(out, wide);
}

}  // namespace

void fieldMulPortable(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand) {
    visitFieldShape(field, [&]<class Field>(Field) { mulIn<Field>(out, multiplier, multiplicand); });
}

}  // namespace curvehash
