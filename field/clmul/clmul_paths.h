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

// AVX-512F with VPCLMULQDQ, and the operating system saving the 512-bit
// register state. The path takes clmul256's single-element routines and
// four-lane kernels of its own.
bool clmul512Available();

// The lane kernels: one lane per register (clmul128_lanes.cpp), two
// (clmul256_lanes.cpp, AVX2) and four (clmul512_lanes.cpp, AVX-512F). Same
// contract as lanesMul and lanesSquare (field/field_lanes.h).
void clmul128MulLanes(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b, std::size_t groups);
void clmul128SquareLanes(LaneGroup* out, FieldId field, const LaneGroup* a, std::size_t groups);
void clmul256MulLanes(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b, std::size_t groups);
void clmul256SquareLanes(LaneGroup* out, FieldId field, const LaneGroup* a, std::size_t groups);
void clmul512MulLanes(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b, std::size_t groups);
void clmul512SquareLanes(LaneGroup* out, FieldId field, const LaneGroup* a, std::size_t groups);

// PMULL on aarch64 (from the kernel's hardware capabilities).
bool pmullAvailable();
extern const FieldRoutines pmullRoutines;

}  // namespace curvehash
