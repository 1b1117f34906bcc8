// The carry-less-multiply paths, each as an entry of the routine table of
// field_dispatch.cpp. Same contracts as the public field operations; the
// half-trace leaves its input unchanged.
//
// Call a path's routines only when its *Available() is true: they execute
// the extra instructions unconditionally.
#pragma once

#include "field/field_routines.h"

namespace curvehash {

// PCLMULQDQ with SSSE3 and SSE4.1 (read once from cpuid).
bool clmul128Available();
extern const FieldRoutines clmul128Routines;

// VPCLMULQDQ on 256-bit registers with AVX2, and the operating system
// saving the 256-bit register state.
bool clmul256Available();
extern const FieldRoutines clmul256Routines;

// PMULL on aarch64 (from the kernel's hardware capabilities).
bool pmullAvailable();
extern const FieldRoutines pmullRoutines;

}  // namespace curvehash
