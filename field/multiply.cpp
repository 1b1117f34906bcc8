// Multiplication: right-to-left comb over the bits of the multiplier.
//
// For each bit position i (outer loop) and multiplier Word j (inner loop),
// a set bit jW + i adds the multiplicand times x^i, held in `shifted`, into
// the accumulator at Word offset j; between bit positions `shifted` moves up
// by one bit. The double-length result is reduced at the end, so `out` is
// written only after both operands have been read.
//
// The conditional addition is done by masking (all-ones when the bit is set,
// zero when not) rather than by a branch: multiplier bits are random, and a
// mispredicted branch per bit costs far more than the k + 1 masked
// exclusive-ors it would skip. The result is the same.
#include "field/field.h"
#include "field/field_portable.h"
#include "field/field_shape.h"

namespace curvehash {
namespace {

template <class Field>
void mulIn(Word* out, const Word* multiplier, const Word* multiplicand) {
    constexpr std::size_t k = Field::k;
    // The multiplicand times x^i, one Word longer to hold the bits shifted
    // out of Word k - 1, and the double-length accumulator.
    Word shifted[k + 1];
    Word acc[2 * k] = {};
#pragma GCC unroll 20
    for (std::size_t t = 0; t < k; ++t) shifted[t] = multiplicand[t];
    shifted[k] = 0;

    for (unsigned i = 0; i < wordBits; ++i) {
#pragma GCC unroll 20
        for (std::size_t j = 0; j < k; ++j) {
            const Word take = Word{0} - Word{(multiplier[j] & bitMask[i]) != 0};
#pragma GCC unroll 20
            for (std::size_t t = 0; t <= k; ++t) acc[j + t] ^= shifted[t] & take;
        }
        // No shift after the last bit position.
        if (i != wordBits - 1) {
#pragma GCC unroll 20
            for (std::size_t t = k; t > 0; --t) shifted[t] = (shifted[t] << 1) | (shifted[t - 1] >> (wordBits - 1));
            shifted[0] <<= 1;
        }
    }
    Field::reduce(out, acc);
}

}  // namespace

void fieldMulPortable(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand) {
    visitFieldShape(field, [&]<class Field>(Field) { mulIn<Field>(out, multiplier, multiplicand); });
}

}  // namespace curvehash
