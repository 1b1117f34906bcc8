// Compile-time description of the three fields and their fixed-shift
// reduction. Internal to the field module.
//
// A field is given by m and the exponents E of f below m (f = x^m + sum x^e).
// Everything the hot code needs (word count, top-Word split, fold shifts) is
// derived from these at compile time, so every routine instantiated for a
// field works with constant loop bounds and constant shift amounts.
#pragma once

#include <array>
#include <cstddef>

#include "field/field_id.h"
#include "field/word.h"

namespace curvehash {

template <unsigned M, unsigned... E>
struct BinaryField {
    static constexpr unsigned m = M;
    // Words of an element, k = ceil(m / W).
    static constexpr std::size_t k = (M + wordBits - 1) / wordBits;
    // Bits of the top Word that belong to the element, and those above m.
    static constexpr unsigned r = M - (k - 1) * wordBits;
    static constexpr unsigned s = k * wordBits - M;
    // The highest Word a product of two reduced elements can reach.
    static constexpr std::size_t highWord = (2 * M - 2) / wordBits;
    static constexpr Word topMask = (Word{1} << r) - 1;
    // f itself in k Words, bit m included (the x^m term lies within them).
    static constexpr std::array<Word, k> poly = [] {
        std::array<Word, k> words{};
        words[M / wordBits] |= Word{1} << (M % wordBits);
        ((words[E / wordBits] |= Word{1} << (E % wordBits)), ...);
        return words;
    }();

    static_assert(r > 0 && r < wordBits, "the top Word must be partly used");
    static_assert(((s + E % wordBits <= wordBits) && ...), "the top step must stay within one Word");

    // Fold Word i of `wide` (value t) onto the Words below it: t * x^(iW)
    // is congruent to t * x^(iW - m) * (f - x^m).
    template <unsigned e>
    static void foldTerm(Word* wide, std::size_t i, Word t) {
        constexpr unsigned d = s + e;
        constexpr unsigned q = d / wordBits;
        constexpr unsigned p = d % wordBits;
        wide[i - k + q] ^= t << p;
        if constexpr (p != 0) wide[i - k + q + 1] ^= t >> (wordBits - p);
    }

    // Reduce the double-length value in `wide` (Words 0 to highWord are
    // read, and changed) and write the k Words of the result to `out`.
    static void reduce(Word* out, Word* wide) {
        // Top down: a fold may land on a Word at or above k that is folded
        // later.
#pragma GCC unroll 40
        for (std::size_t i = highWord; i >= k; --i) {
            const Word t = wide[i];
            (foldTerm<E>(wide, i, t), ...);
        }
        const Word t = wide[k - 1] >> r;
        wide[k - 1] &= topMask;
        ((wide[E / wordBits] ^= t << (E % wordBits)), ...);
#pragma GCC unroll 20
        for (std::size_t i = 0; i < k; ++i) out[i] = wide[i];
    }
};

using Field283 = BinaryField<283, 12, 7, 5, 0>;
using Field409 = BinaryField<409, 87, 0>;
using Field571 = BinaryField<571, 10, 5, 2, 0>;

static_assert(Field283::k == wordCount283 && Field409::k == wordCount409 &&
              Field571::k == wordCount571);
static_assert(2 * Field571::k <= wideElementWords);

// Calls visit(Shape{}) with the shape of `field`. Nothing is called for a
// value outside FieldId's three names (the checking build stops before).
template <class Visit>
inline void visitFieldShape(FieldId field, Visit&& visit) {
    switch (field) {
        case FieldId::b283: visit(Field283{}); return;
        case FieldId::b409: visit(Field409{}); return;
        case FieldId::b571: visit(Field571{}); return;
    }
}

}  // namespace curvehash
