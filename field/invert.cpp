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
// - the word count and the polynomial are compile-time constants;
// - bit lengths are carried along instead of rescanned from the top Word;
// - each shifted addition is one fused pass that reads v * x^j Word by Word
//   as wordsShiftLeft would produce it, dropping the Words at and above k;
// - u shrinks, so its addition stops at u's top Word; the cofactors grow,
//   so theirs runs to Word k - 1 in code unrolled for each whole-Word
//   shift q (nearly always 0, so the first test picks it).
#include <bit>
#include <cstddef>
#include <utility>

#include "field/field.h"
#include "field/field_portable.h"
#include "field/field_shape.h"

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

template <class Field>
inline void invertIn(Word* out, const Word* value) {
    constexpr std::size_t k = Field::k;
    Word storage[4][k];
    Word* u = storage[0];
    Word* v = storage[1];
    Word* g1 = storage[2];
    Word* g2 = storage[3];
    for (std::size_t i = 0; i < k; ++i) {
        u[i] = value[i];
        v[i] = Field::poly[i];
        g1[i] = 0;
        g2[i] = 0;
    }
    g1[0] = 1;

    int uBits = bitLengthFrom(u, k - 1);
    int vBits = static_cast<int>(Field::m) + 1;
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
        addShiftedDispatch<k>(g1, g2, static_cast<unsigned>(j), std::make_index_sequence<k>{});
        uBits = bitLengthFrom(u, uTop);
    }
    // Zero has no inverse and maps to zero.
    if (uBits == 0) {
        for (std::size_t i = 0; i < k; ++i) out[i] = 0;
        return;
    }
    for (std::size_t i = 0; i < k; ++i) out[i] = g1[i];
}

}  // namespace

void fieldInvertPortable(Word* out, FieldId field, const Word* value) {
    visitFieldShape(field, [&]<class Field>(Field) { invertIn<Field>(out, value); });
}

}  // namespace curvehash
