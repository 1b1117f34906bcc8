// Which implementation serves fieldMul, fieldSquare, fieldInvert and
// halfTrace: the portable code (field_portable.h) or one of the
// carry-less-multiply paths (field/clmul/).
//
// The library makes the choice by itself, once, when the program starts: the
// path named by the environment variable CURVEHASH_FIELD_PATH if it is set
// and not empty, otherwise the widest carry-less path that this build
// carries and the processor can run, the portable path where there is none.
// A name that is unknown, or a path that cannot run here, is not replaced by
// another path: fieldPathRequestError() reports it, and the programs and
// interfaces above the hash refuse to work. Every path gives the same
// results. The tests and benchmarks switch between them to compare them in
// one process; nothing in the library or the programs calls useFieldPath.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace curvehash {

enum class FieldPath : unsigned char {
    portable,  // plain C++, every build and processor
    clmul128,  // PCLMULQDQ with SSSE3 and SSE4.1
    clmul256,  // VPCLMULQDQ on 256-bit registers with AVX2, two lanes
    clmul512,  // clmul256 with four lanes on 512-bit registers (AVX-512F)
    pmull,     // PMULL on aarch64 NEON registers
};

inline constexpr std::size_t fieldPathCount = 5;
inline constexpr std::array<FieldPath, fieldPathCount> allFieldPaths = {FieldPath::portable, FieldPath::clmul128,
                                                                        FieldPath::clmul256, FieldPath::clmul512,
                                                                        FieldPath::pmull};

// "portable", "clmul128", "clmul256", "clmul512" or "pmull".
const char* fieldPathName(FieldPath path);

// Whether `path` can run here. The portable path always can; the
// carry-less ones need a build for their architecture (x86-64, or aarch64
// for pmull) without CURVEHASH_PORTABLE_ONLY and a processor (and, for
// clmul256 and clmul512, an operating system) that has them.
bool fieldPathAvailable(FieldPath path);

// The paths that can run here, in the order of allFieldPaths.
std::vector<FieldPath> availableFieldPaths();

// The path that serves the field operations now.
FieldPath currentFieldPath();

// Serve the field operations by `path` from now on; returns false and
// changes nothing when the path is not available. Call it only while no
// field operation is running on another thread.
bool useFieldPath(FieldPath path);

// The environment variable that names the start-up path.
inline constexpr const char fieldPathVariable[] = "CURVEHASH_FIELD_PATH";

// nullptr when CURVEHASH_FIELD_PATH was unset or empty at start-up, or named
// a path that runs here (which then serves); otherwise one line saying why
// the request cannot be met (no newline). The portable path serves in that
// case, but callers are meant to refuse work.
const char* fieldPathRequestError();

// The path that `name` names, or false when it names none.
bool fieldPathFromName(const char* name, FieldPath* path);

}  // namespace curvehash
