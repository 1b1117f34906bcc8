// Carry-less-multiply field arithmetic for x86-64 (PCLMULQDQ, and the 256-bit
// VPCLMULQDQ form where the processor and operating system support it).
//
// The same contract as fieldMul, fieldSquare, fieldInvert and halfTrace in
// field/field.h, computed another way: inputs reduced, results reduced, out
// may be the storage of any input, only the first wordCount Words are read
// or written, and a wordCount that is none of this build's three leaves out
// unwritten (halfTrace takes it for B-571, as the portable one does). The
// polynomial follows from wordCount; inversion maps 0 to 0. The half-trace
// does not change its input.
//
// Call these only when fastFieldAvailable() is true: they execute the extra
// instructions unconditionally. On other processors, in builds for other
// architectures and with CURVEHASH_PORTABLE_ONLY, fastFieldAvailable() is
// false and the functions do nothing.
#pragma once

#include <cstddef>

#include "field/word.h"

namespace curvehash {

// Whether the processor can run the functions below (read once from cpuid).
bool fastFieldAvailable();

void fieldMulFast(Word* out, std::size_t wordCount, const Word* multiplier, const Word* multiplicand);
void fieldSquareFast(Word* out, std::size_t wordCount, const Word* value);
void fieldInvertFast(Word* out, std::size_t wordCount, const Word* value);
void halfTraceFast(Word* out, std::size_t wordCount, const Word* value);

}  // namespace curvehash
