// Which implementation serves fieldMul, fieldSquare, fieldInvert and
// halfTrace: the portable code (field_portable.h) or the carry-less-multiply
// backend (field/clmul/).
//
// The library makes the choice by itself, once, when the program starts: the
// fast path wherever this build carries it and the processor can run it, the
// portable path otherwise. Both give the same results. This header is for
// the tests and benchmarks, which switch between the two to compare them in
// one process; nothing in the library or the programs calls useFieldPath.
#pragma once

namespace curvehash {

enum class FieldPath { portable, fast };

// Whether `path` can run here. The portable path always can; the fast one
// needs a build without CURVEHASH_PORTABLE_ONLY for x86-64 and a processor
// with PCLMULQDQ, SSSE3 and SSE4.1.
bool fieldPathAvailable(FieldPath path);

// The path that serves the field operations now.
FieldPath currentFieldPath();

// Serve the field operations by `path` from now on; returns false and
// changes nothing when the path is not available. Call it only while no
// field operation is running on another thread.
bool useFieldPath(FieldPath path);

}  // namespace curvehash
