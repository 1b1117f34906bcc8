// Which carry-less-multiply code this build carries: the x86-64 paths
// (PCLMULQDQ, VPCLMULQDQ), the aarch64 one (PMULL), or none when
// CURVEHASH_PORTABLE_ONLY asks for the portable field arithmetic alone.
// CURVEHASH_HAVE_CARRYLESS: either, and with it the generated limb tables.
#pragma once

#if defined(__x86_64__) && !defined(CURVEHASH_PORTABLE_ONLY)
#define CURVEHASH_HAVE_CLMUL 1
#else
#define CURVEHASH_HAVE_CLMUL 0
#endif

// The kernels read an element's Words as little-endian 64-bit limbs.
#if defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && !defined(CURVEHASH_PORTABLE_ONLY)
#define CURVEHASH_HAVE_PMULL 1
#else
#define CURVEHASH_HAVE_PMULL 0
#endif

#define CURVEHASH_HAVE_CARRYLESS (CURVEHASH_HAVE_CLMUL || CURVEHASH_HAVE_PMULL)
