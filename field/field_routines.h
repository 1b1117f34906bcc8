// The table behind the public field operations, internal to the field
// module: field_dispatch.cpp fills it and serves fieldMul, fieldSquare and
// fieldInvert from it; half_trace.cpp serves halfTrace.
#pragma once

#include <cstddef>

#include "field/word.h"

namespace curvehash {

struct FieldRoutines {
    void (*mul)(Word* out, std::size_t wordCount, const Word* multiplier, const Word* multiplicand);
    void (*square)(Word* out, std::size_t wordCount, const Word* value);
    void (*invert)(Word* out, std::size_t wordCount, const Word* value, const Word* poly);
    // Null on the portable path, whose half-trace (with its tables) lives in
    // half_trace.cpp, outside the core.
    void (*halfTrace)(Word* out, std::size_t wordCount, const Word* value);
};

// The routines in use. Holds the portable ones from constant initialisation
// on, before any code runs, and the fast ones once the start-up choice has
// picked them.
extern FieldRoutines activeFieldRoutines;

}  // namespace curvehash
