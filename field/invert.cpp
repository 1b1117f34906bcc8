// Inversion: binary extended Euclid against the reduction polynomial.
//
// Every pass cancels the top bit of the longer remainder u by adding the
// other remainder v shifted up to it, and does the same to u's cofactor:
//   u <- u + v * x^j,  g1 <- g1 + g2 * x^j,  j = bitLength(u) - bitLength(v),
// after exchanging the roles (u, g1) <-> (v, g2) whenever v is the longer.
// It ends when u = 1, with value * g1 = 1 (mod poly).
//
// This is the most frequent expensive operation of the whole system, so the
// pass is written for speed (each choice below was measured):
// - the word count is a compile-time constant for the three fields; any
//   other count runs the same code with a run-time count;
// - bit lengths are carried along instead of rescanned from the top Word;
// - each shifted addition is one fused pass that reads v * x^j Word by Word
//   as wordsShiftLeft would produce it, dropping the Words at and above k;
// - u shrinks, so its addition stops at u's top Word; the cofactors grow,
//   so theirs runs to Word k - 1 in code unrolled for each whole-Word
//   shift q (nearly always 0, so the first test picks it).
#include <bit>
#include <cstddef>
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

// dst <- dst + (src * x^shift), over dst's Words q = shift / W to `lastWord`
// (the Words below q are unchanged, those above lastWord are dropped).
inline void addShifted(Word* dst, const Word* src, unsigned shift, std::size_t lastWord) {
    const std::size_t q = shift / wordBits;
    const unsigned p = shift % wordBits;
    Word carry = 0;
    for (std::size_t t = q; t <= lastWord; ++t) {
        const Word word = src[t - q];
        dst[t] ^= (word << p) | carry;
        // src >> (W - p), and 0 for p = 0, without a shift by W.
        carry = (word >> 1) >> (wordBits - 1 - p);
    }
}

// dst <- dst + (src * x^(Q W + p)) over dst's Words Q to K - 1, unrolled.
template <std::size_t K, std::size_t Q>
inline void addShiftedFixed(Word* dst, const Word* src, unsigned p) {
    Word carry = 0;
#pragma GCC unroll 20
    for (std::size_t t = Q; t < K; ++t) {
        const Word word = src[t - Q];
        dst[t] ^= (word << p) | carry;
        carry = (word >> 1) >> (wordBits - 1 - p);
    }
}

// The same for Words q to K - 1, picking the unrolled code for q.
template <std::size_t K, std::size_t... Q>
inline void addShiftedDispatch(Word* dst, const Word* src, unsigned shift, std::index_sequence<Q...>) {
    const std::size_t q = shift / wordBits;
    const unsigned p = shift % wordBits;
    ((q == Q ? addShiftedFixed<K, Q>(dst, src, p) : void()), ...);
}

// dst <- dst + (src * x^shift) over Words q to k - 1.
template <class Count>
inline void addShiftedToTop(Word* dst, const Word* src, unsigned shift, Count wordCount) {
    if constexpr (std::is_same_v<Count, std::size_t>) {
        addShifted(dst, src, shift, wordCount - 1);
    } else {
        addShiftedDispatch<Count::value>(dst, src, shift, std::make_index_sequence<Count::value>{});
    }
}

// `Count` is std::integral_constant for the three fields, std::size_t for
// any other word count (at most fieldElementWords).
template <class Count>
inline void invertIn(Word* out, Count wordCount, const Word* value, const Word* poly) {
    const std::size_t k = wordCount;
    Word storage[4][fieldElementWords];
    Word* u = storage[0];
    Word* v = storage[1];
    Word* g1 = storage[2];
    Word* g2 = storage[3];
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
        // The top Word of v * x^j is u's top Word; nothing of it lies above.
        const std::size_t uTop = static_cast<std::size_t>(uBits - 1) / wordBits;
        addShifted(u, v, static_cast<unsigned>(j), uTop);
        addShiftedToTop(g1, g2, static_cast<unsigned>(j), wordCount);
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
