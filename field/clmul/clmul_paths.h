// The two instruction-set paths behind field_fast.h, callable by name so
// that tests and benchmarks can run each one on any processor that has it.
// fieldMulFast and its siblings use the 256-bit path when it is available
// and the 128-bit one otherwise.
#pragma once

#include <cstddef>

#include "field/word.h"

namespace curvehash {

// PCLMULQDQ with SSSE3 and SSE4.1.
bool clmul128Available();
void fieldMulClmul128(Word* out, std::size_t wordCount, const Word* multiplier, const Word* multiplicand);
void fieldSquareClmul128(Word* out, std::size_t wordCount, const Word* value);
void fieldInvertClmul128(Word* out, std::size_t wordCount, const Word* value);
void halfTraceClmul128(Word* out, std::size_t wordCount, const Word* value);

// VPCLMULQDQ on 256-bit registers with AVX2, and the operating system
// saving the 256-bit register state.
bool clmul256Available();
void fieldMulClmul256(Word* out, std::size_t wordCount, const Word* multiplier, const Word* multiplicand);
void fieldSquareClmul256(Word* out, std::size_t wordCount, const Word* value);
void fieldInvertClmul256(Word* out, std::size_t wordCount, const Word* value);
void halfTraceClmul256(Word* out, std::size_t wordCount, const Word* value);

}  // namespace curvehash
