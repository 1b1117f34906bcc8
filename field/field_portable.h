// The portable field arithmetic, under names of its own.
//
// fieldMul, fieldSquare, fieldInvert and halfTrace (field/field.h) are the
// entry points everyone calls; they forward to these plain C++
// implementations or to the carry-less-multiply backend (field/field_path.h).
// These stay callable by name so that the two can be compared. Same
// contracts as the public functions.
#pragma once

#include <cstddef>

#include "field/word.h"

namespace curvehash {

void fieldSquarePortable(Word* out, std::size_t wordCount, const Word* value);
void fieldMulPortable(Word* out, std::size_t wordCount, const Word* multiplier,
                      const Word* multiplicand);
void fieldInvertPortable(Word* out, std::size_t wordCount, const Word* value, const Word* poly);
// In curvehash_field, with the half-trace tables (not in the core).
void halfTracePortable(Word* out, std::size_t wordCount, Word* value);

}  // namespace curvehash
