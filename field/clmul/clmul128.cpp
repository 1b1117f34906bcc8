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

CURVEHASH_CLMUL_TARGET void mul128(Word* out, FieldId field, const Word* a, const Word* b) {
    clmul::dispatchWords<Operation::multiply, Path128>(out, field, a, b);
}
CURVEHASH_CLMUL_TARGET void square128(Word* out, FieldId field, const Word* a) {
    clmul::dispatchWords<Operation::square, Path128>(out, field, a, nullptr);
}
CURVEHASH_CLMUL_TARGET void invert128(Word* out, FieldId field, const Word* a) {
    clmul::dispatchWords<Operation::invert, Path128>(out, field, a, nullptr);
}
CURVEHASH_CLMUL_TARGET void halfTrace128(Word* out, FieldId field, Word* a) {
    clmul::dispatchWords<Operation::halfTrace, Path128>(out, field, a, nullptr);
}

}  // namespace

// Plain entry points: the instruction-set boundary is the call into the
// functions above.
void fieldMulClmul128(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand) {
    mul128(out, field, multiplier, multiplicand);
}
void fieldSquareClmul128(Word* out, FieldId field, const Word* value) {
    square128(out, field, value);
}
void fieldInvertClmul128(Word* out, FieldId field, const Word* value) {
    invert128(out, field, value);
}
void halfTraceClmul128(Word* out, FieldId field, Word* value) {
    halfTrace128(out, field, value);
}

}  // namespace curvehash

#endif
