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

// clmul256 on a processor that has GFNI as well (not every AVX2 processor
// does: Zen 3 has none). The path's lane half-trace asks this on each call
// and takes the GFNI kernel or else one element at a time.
bool clmul256GfniAvailable();

// AVX-512F, AVX-512BW and AVX-512VBMI with VPCLMULQDQ and GFNI, and the
// operating system saving the 512-bit register state. Every processor with
// 512-bit VPCLMULQDQ so far has the other three too (Ice Lake and later,
// Zen 4), so asking for them costs no processor the path. The path takes
// clmul256's single-element routines and four-lane kernels of its own.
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

// The lane half-traces (contract of lanesHalfTrace): eight elements at once
// by GF2P8AFFINEQB over the block matrices of half_trace_chunk_tables.h, on
// 512-bit registers (clmul512_half_trace.cpp, clmul512's entry) and on
// 256-bit ones with AVX2 (clmul256_half_trace.cpp, needs
// clmul256GfniAvailable); and clmul256's single-element half-trace lane by
// lane, its entry where GFNI is missing. clmul256's table entry chooses
// between the last two; tests and benchmarks reach each one here.
void clmul512HalfTraceLanes(LaneGroup* out, FieldId field, const LaneGroup* in, std::size_t groups);
void clmul256HalfTraceLanesGfni(LaneGroup* out, FieldId field, const LaneGroup* in, std::size_t groups);
void clmul256HalfTraceLanesByElement(LaneGroup* out, FieldId field, const LaneGroup* in, std::size_t groups);

// PMULL on aarch64 (from the kernel's hardware capabilities).
bool pmullAvailable();
extern const FieldRoutines pmullRoutines;

}  // namespace curvehash
