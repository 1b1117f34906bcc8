// The 128-bit path: PCLMULQDQ on SSE registers, one-level Karatsuba.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

#define CURVEHASH_CLMUL_TARGET __attribute__((target("pclmul,ssse3,sse4.1")))
#include "field/clmul/clmul_kernels.h"

namespace curvehash {
namespace {

using clmul::Operation;
using clmul::Path128;

CURVEHASH_CLMUL_TARGET void mul128(Word* out, std::size_t wordCount, const Word* a, const Word* b) {
    clmul::dispatchWords<Operation::multiply, Path128>(out, wordCount, a, b);
}
CURVEHASH_CLMUL_TARGET void square128(Word* out, std::size_t wordCount, const Word* a) {
    clmul::dispatchWords<Operation::square, Path128>(out, wordCount, a, nullptr);
}
CURVEHASH_CLMUL_TARGET void invert128(Word* out, std::size_t wordCount, const Word* a) {
    clmul::dispatchWords<Operation::invert, Path128>(out, wordCount, a, nullptr);
}
CURVEHASH_CLMUL_TARGET void halfTrace128(Word* out, std::size_t wordCount, const Word* a) {
    clmul::dispatchWords<Operation::halfTrace, Path128>(out, wordCount, a, nullptr);
}

}  // namespace

// Plain entry points: the instruction-set boundary is the call into the
// functions above.
void fieldMulClmul128(Word* out, std::size_t wordCount, const Word* multiplier, const Word* multiplicand) {
    mul128(out, wordCount, multiplier, multiplicand);
}
void fieldSquareClmul128(Word* out, std::size_t wordCount, const Word* value) {
    square128(out, wordCount, value);
}
void fieldInvertClmul128(Word* out, std::size_t wordCount, const Word* value) {
    invert128(out, wordCount, value);
}
void halfTraceClmul128(Word* out, std::size_t wordCount, const Word* value) {
    halfTrace128(out, wordCount, value);
}

}  // namespace curvehash

#endif
