// Multiplication: right-to-left comb over the bits of the multiplier.
#include "field/field.h"
#include "field/field_portable.h"
#include "field/field_shape.h"

namespace curvehash {
namespace {

template <class Field>
void mulIn(Word* out, const Word* multiplier, const Word* multiplicand) {
    constexpr std::size_t k = Field::k;
    // The multiplicand times x^i, one Word longer to hold the shifted-out
    // bits, and the double-length accumulator.
    Word shifted[k + 1];
    Word acc[2 * k] = {};
    for (std::size_t t = 0; t < k; ++t) shifted[t] = multiplicand[t];
    shifted[k] = 0;

    for (unsigned i = 0; i < wordBits; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            if ((multiplier[j] & bitMask[i]) != 0) {
                for (std::size_t t = 0; t <= k; ++t) acc[j + t] ^= shifted[t];
            }
        }
        if (i != wordBits - 1) {
            for (std::size_t t = k; t > 0; --t) shifted[t] = (shifted[t] << 1) | (shifted[t - 1] >> (wordBits - 1));
            shifted[0] <<= 1;
        }
    }
    Field::reduce(out, acc);
}

}  // namespace

void fieldMulPortable(Word* out, std::size_t wordCount, const Word* multiplier, const Word* multiplicand) {
    switch (wordCount) {
        case wordCount283: mulIn<Field283>(out, multiplier, multiplicand); break;
        case wordCount409: mulIn<Field409>(out, multiplier, multiplicand); break;
        case wordCount571: mulIn<Field571>(out, multiplier, multiplicand); break;
        default: break;  // not a field of this build: out stays unwritten
    }
}

}  // namespace curvehash
