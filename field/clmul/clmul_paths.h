// The two carry-less-multiply paths, each under names of its own, for the
// routine table of field_dispatch.cpp. Same contracts as the public field
// operations; the half-trace leaves its input unchanged.
//
// Call a path's routines only when its *Available() is true: they execute
// the extra instructions unconditionally.
#pragma once

#include "field/field_id.h"
#include "field/word.h"

namespace curvehash {

// PCLMULQDQ with SSSE3 and SSE4.1 (read once from cpuid).
bool clmul128Available();
void fieldMulClmul128(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand);
void fieldSquareClmul128(Word* out, FieldId field, const Word* value);
void fieldInvertClmul128(Word* out, FieldId field, const Word* value);
void halfTraceClmul128(Word* out, FieldId field, Word* value);

// VPCLMULQDQ on 256-bit registers with AVX2, and the operating system
// saving the 256-bit register state.
bool clmul256Available();
void fieldMulClmul256(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand);
void fieldSquareClmul256(Word* out, FieldId field, const Word* value);
void fieldInvertClmul256(Word* out, FieldId field, const Word* value);
void halfTraceClmul256(Word* out, FieldId field, Word* value);

}  // namespace curvehash
