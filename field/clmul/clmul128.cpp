// The 128-bit path: PCLMULQDQ on SSE registers, one-level Karatsuba.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

#define CURVEHASH_CLMUL_TARGET __attribute__((target("pclmul,ssse3,sse4.1")))
#include "field/clmul/clmul_kernels.h"

namespace curvehash {

// The single-element routines of this unit with the lane kernels of
// clmul128_lanes.cpp, which read the lane form directly.
constinit const FieldRoutines clmul128Routines = [] {
    FieldRoutines routines = clmul::TargetRoutines<clmul::Path128>::table();
    routines.mulLanes = clmul128MulLanes;
    routines.squareLanes = clmul128SquareLanes;
    return routines;
}();

}  // namespace curvehash

#endif
