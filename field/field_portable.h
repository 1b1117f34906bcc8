// The portable field arithmetic, under names of its own.
//
// fieldMul, fieldSquare and fieldInvert (field/field.h) are the entry points
// everyone calls; they forward to these plain C++ implementations, which stay
// callable by name so that a faster backend can be chosen in their place and
// compared against them. Same contracts as the public functions.
#pragma once

#include <cstddef>

#include "field/word.h"

namespace curvehash {

void fieldSquarePortable(Word* out, std::size_t wordCount, const Word* value);
void fieldMulPortable(Word* out, std::size_t wordCount, const Word* multiplier,
                      const Word* multiplicand);
void fieldInvertPortable(Word* out, std::size_t wordCount, const Word* value, const Word* poly);

}  // namespace curvehash
