// The pool's loops over whole lane groups (hash/point_pool.cpp) are
// compiled for the baseline instruction set and, on x86-64, once more with
// CURVEHASH_WIDE_TARGET: AVX-512F, where a limb pair of all four lanes
// fills one register.
// The wide copy serves while the clmul512 field path does, which it can
// only where the processor and the operating system support AVX-512; so
// forcing a narrower path (CURVEHASH_FIELD_PATH, or the tests walking every
// path) runs the baseline copy.
#pragma once

#include "field/field_path.h"

#if defined(__x86_64__) && !defined(CURVEHASH_PORTABLE_ONLY)
#define CURVEHASH_HAVE_WIDE_LOOPS 1
#define CURVEHASH_WIDE_TARGET __attribute__((target("avx512f")))
#else
#define CURVEHASH_HAVE_WIDE_LOOPS 0
#define CURVEHASH_WIDE_TARGET
#endif

namespace curvehash {

inline bool wideLoopsServe() {
#if CURVEHASH_HAVE_WIDE_LOOPS
    return currentFieldPath() == FieldPath::clmul512;
#else
    return false;
#endif
}

}  // namespace curvehash
