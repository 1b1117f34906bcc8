// Inversion: binary extended Euclid against the reduction polynomial.
//
// Every pass cancels the top bit of the longer remainder u by adding the
// other remainder v shifted up to it, and does the same to u's cofactor:
//   u <- u + v * x^j,  g1 <- g1 + g2 * x^j,  j = bitLength(u) - bitLength(v),
// after exchanging the roles (u, g1) <-> (v, g2), by exchanging pointers,
// whenever v is the longer. It ends when u = 1, with value * g1 = 1
// (mod poly).
//
// Inversion is the most frequent expensive operation of the whole system,
// so the pass is written for speed:
// - the word count is a compile-time constant for the three fields (any
//   other count runs the same code with a run-time count);
// - bit lengths are carried along instead of rescanned from the top;
// - each shifted addition is one fused pass with a fixed trip count of k
//   Words and no branches: every array has zero Words below it, so Word t of
//   v * x^j, as wordsShiftLeft would produce it, is read directly from the
//   Words t - q and t - q - 1 below v's storage (q = j / W). The Words of the
//   shifted value at and above k are dropped, as in the plain algorithm.
//   Data-dependent loop lengths cost more in mispredicted branches than the
//   Words they skip.
#include <bit>
#include <type_traits>
#include <utility>

#include "field/field.h"
#include "field/field_portable.h"

namespace curvehash {
namespace {

// The bit length of a value whose Words above `topWord` are zero.
inline int bitLengthFrom(const Word* value, std::size_t topWord) {
    while (topWord > 0 && value[topWord] == 0) --topWord;
    return static_cast<int>(topWord * wordBits) + std::bit_width(value[topWord]);
}

// Zero Words kept below each array: enough for a shift by q <= k - 1 whole
// Words plus the one Word below that the bit shift reads.
constexpr std::size_t padWords = fieldElementWords;

// dst <- dst + (src * x^shift), Words 0 to k - 1; src has padWords zero
// Words below it.
// dst <- dst + (src * x^shift) over dst's Words q = shift / W to `lastWord`
// (the Words above lastWord of the shifted value must be zero).
inline void addShiftedUpTo(Word* dst, const Word* src, unsigned shift, std::size_t lastWord) {
    const std::size_t q = shift / wordBits;
    const unsigned p = shift % wordBits;
    Word carry = 0;
    for (std::size_t t = q; t <= lastWord; ++t) {
        const Word word = src[t - q];
        dst[t] ^= (word << p) | carry;
        carry = (word >> 1) >> (wordBits - 1 - p);
    }
}

template <class Count>
inline void addShifted(Word* dst, const Word* src, unsigned shift, Count wordCount) {
    const std::size_t k = wordCount;
    const Word* const from = src - shift / wordBits;
    const unsigned p = shift % wordBits;
#pragma GCC unroll 20
    for (std::size_t t = 0; t < k; ++t) {
        // (from[t - 1] >> (W - p)), and 0 for p = 0, without a shift by W.
        dst[t] ^= (from[t] << p) | ((from[t - 1] >> 1) >> (wordBits - 1 - p));
    }
}

// `Count` is std::integral_constant for the three fields, std::size_t for
// any other word count (at most fieldElementWords).
template <class Count>
inline void invertIn(Word* out, Count wordCount, const Word* value, const Word* poly) {
    const std::size_t k = wordCount;
    Word storage[4][padWords + fieldElementWords];
    for (auto& array : storage) {
        for (std::size_t i = 0; i < padWords; ++i) array[i] = 0;
    }
    Word* u = storage[0] + padWords;
    Word* v = storage[1] + padWords;
    Word* g1 = storage[2] + padWords;
    Word* g2 = storage[3] + padWords;
    for (std::size_t i = 0; i < k; ++i) {
        u[i] = value[i];
        v[i] = poly[i];
        g1[i] = 0;
        g2[i] = 0;
    }
    g1[0] = 1;

    int uBits = bitLengthFrom(u, k - 1);
    int vBits = bitLengthFrom(v, k - 1);
    // u = 1 exactly when its bit length is 1.
    while (uBits > 1) {
        int j = uBits - vBits;
        if (j < 0) {
            std::swap(u, v);
            std::swap(g1, g2);
            std::swap(uBits, vBits);
            j = -j;
        }
        // v * x^j ends in u's top Word, whose top bit cancels.
        const std::size_t uTop = static_cast<std::size_t>(uBits - 1) / wordBits;
        addShiftedUpTo(u, v, static_cast<unsigned>(j), uTop);
        addShifted(g1, g2, static_cast<unsigned>(j), wordCount);
        uBits = bitLengthFrom(u, uTop);
    }
    // Zero has no inverse and maps to zero. (With a reduced value and an
    // irreducible poly u never becomes zero inside the loop; ending there
    // too only keeps other inputs from looping for ever.)
    if (uBits == 0) {
        for (std::size_t i = 0; i < k; ++i) out[i] = 0;
        return;
    }
    for (std::size_t i = 0; i < k; ++i) out[i] = g1[i];
}

template <std::size_t K>
using WordCount = std::integral_constant<std::size_t, K>;

}  // namespace

void fieldInvertPortable(Word* out, std::size_t wordCount, const Word* value, const Word* poly) {
    switch (wordCount) {
        case wordCount283: invertIn(out, WordCount<wordCount283>{}, value, poly); break;
        case wordCount409: invertIn(out, WordCount<wordCount409>{}, value, poly); break;
        case wordCount571: invertIn(out, WordCount<wordCount571>{}, value, poly); break;
        default: invertIn(out, wordCount, value, poly); break;
    }
}

}  // namespace curvehash
