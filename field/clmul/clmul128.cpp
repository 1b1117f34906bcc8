// The 128-bit path: PCLMULQDQ on SSE registers, one-level Karatsuba.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

#define CURVEHASH_CLMUL_TARGET __attribute__((target("pclmul,ssse3,sse4.1")))
#include "field/clmul/clmul_kernels.h"

namespace curvehash {

constinit const FieldRoutines clmul128Routines = clmul::TargetRoutines<clmul::Path128>::table();

}  // namespace curvehash

#endif
