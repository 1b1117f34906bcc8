// The 128-bit path: PCLMULQDQ on SSE registers, one-level Karatsuba.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

#define CURVEHASH_CLMUL_TARGET __attribute__((target("pclmul,ssse3,sse4.1")))
#include "field/clmul/clmul_kernels.h"

namespace curvehash {
namespace {
using Routines = clmul::TargetRoutines<clmul::Path128>;
}  // namespace

// Plain entry points: the instruction-set boundary is the call into
// Routines.
void fieldMulClmul128(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand) {
    Routines::mul(out, field, multiplier, multiplicand);
}
void fieldSquareClmul128(Word* out, FieldId field, const Word* value) {
    Routines::square(out, field, value);
}
void fieldInvertClmul128(Word* out, FieldId field, const Word* value) {
    Routines::invert(out, field, value);
}
void halfTraceClmul128(Word* out, FieldId field, Word* value) {
    Routines::halfTrace(out, field, value);
}

}  // namespace curvehash

#endif
