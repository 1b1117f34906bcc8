// Squaring: spread the bits with the byte tables, then reduce.
#include "field/field.h"
#include "field/field_portable.h"
#include "field/field_shape.h"

namespace curvehash {
namespace {

// Over GF(2) the cross terms cancel, so squaring only moves bit i to bit 2i. `value` is read
// completely into `wide` before the reduction writes `out`, so the two may be the same array.
template <class Field>
void squareIn(Word* out, const Word* value) {
    constexpr std::size_t k = Field::k;
    Word wide[2 * k];  // every Word is written below
#pragma GCC unroll 20
    for (std::size_t w = 0; w < k; ++w) {
        const Word v = value[w];
#if CURVEHASH_WORD_BITS == 64
        // A spreadHigh entry already sits 16 bits up, so byte 1 needs no shift and byte 3 only 32
        // more. Bit 9 of v, bit 1 of byte 1, lands at 16 + 2 = 18.
        wide[2 * w] = (spreadHigh[(v >> 24) & 0xFF] << 32) | (spreadHigh[(v >> 16) & 0xFF] << 16) |
                      spreadLow[v & 0xFF] | spreadHigh[(v >> 8) & 0xFF];
        wide[2 * w + 1] = (spreadHigh[(v >> 56) & 0xFF] << 32) | (spreadHigh[(v >> 48) & 0xFF] << 16) |
                          spreadLow[(v >> 32) & 0xFF] | spreadHigh[(v >> 40) & 0xFF];
#else
        wide[2 * w] = spreadLow[v & 0xFF] | spreadHigh[(v >> 8) & 0xFF];
        wide[2 * w + 1] = spreadLow[(v >> 16) & 0xFF] | spreadHigh[(v >> 24) & 0xFF];
#endif
    }
    Field::reduce(out, wide);
}

}  // namespace

void fieldSquarePortable(Word* out, FieldId field, const Word* value) {
    visitFieldShape(field, [&]<class Field>(Field) { squareIn<Field>(out, value); });
}

}  // namespace curvehash
