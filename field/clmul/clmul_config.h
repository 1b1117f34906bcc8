// Whether this build carries the carry-less-multiply code at all: only for
// x86-64, and not when CURVEHASH_PORTABLE_ONLY asks for the portable field
// arithmetic alone.
#pragma once

#if defined(__x86_64__) && !defined(CURVEHASH_PORTABLE_ONLY)
#define CURVEHASH_HAVE_CLMUL 1
#else
#define CURVEHASH_HAVE_CLMUL 0
#endif
