// The public multiply, square and invert: the one place that chooses which
// implementation serves them. For now that is always the portable code.
#include "field/field.h"
#include "field/field_portable.h"

namespace curvehash {

void fieldSquare(Word* out, std::size_t wordCount, const Word* value) {
    fieldSquarePortable(out, wordCount, value);
}

void fieldMul(Word* out, std::size_t wordCount, const Word* multiplier, const Word* multiplicand) {
    fieldMulPortable(out, wordCount, multiplier, multiplicand);
}

void fieldInvert(Word* out, std::size_t wordCount, const Word* value, const Word* poly) {
    fieldInvertPortable(out, wordCount, value, poly);
}

}  // namespace curvehash
