// The portable field arithmetic, under names of its own.
//
// fieldMul, fieldSquare, fieldInvert and halfTrace (field/field.h) are the
// entry points everyone calls; they forward to these plain C++
// implementations or to a carry-less-multiply path (field/field_path.h).
// These stay callable by name so that the paths can be compared. Same
// contracts as the public functions.
#pragma once

#include "field/field_id.h"
#include "field/word.h"

namespace curvehash {

void fieldSquarePortable(Word* out, FieldId field, const Word* value);
void fieldMulPortable(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand);
void fieldInvertPortable(Word* out, FieldId field, const Word* value);
// In curvehash_field, with the half-trace tables (not in the core).
void halfTracePortable(Word* out, FieldId field, Word* value);

}  // namespace curvehash
