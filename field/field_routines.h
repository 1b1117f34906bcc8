// The table of routines behind the public field operations, one entry per
// FieldPath. field_dispatch.cpp fills it and serves fieldMul, fieldSquare,
// fieldInvert, halfTrace and the lane routines from the entry in use; tests and benchmarks
// reach any one path through fieldRoutinesOf.
#pragma once

#include "field/field_id.h"
#include "field/field_lanes.h"
#include "field/field_path.h"
#include "field/word.h"

namespace curvehash {

struct FieldRoutines {
    void (*mul)(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand);
    void (*square)(Word* out, FieldId field, const Word* value);
    void (*invert)(Word* out, FieldId field, const Word* value);
    // `value` is working storage and may be changed, as for halfTrace.
    void (*halfTrace)(Word* out, FieldId field, Word* value);
    // The lane routines of field/field_lanes.h.
    void (*mulLanes)(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b, std::size_t groups);
    void (*squareLanes)(LaneGroup* out, FieldId field, const LaneGroup* a, std::size_t groups);
    void (*halfTraceLanes)(LaneGroup* out, FieldId field, const LaneGroup* in, std::size_t groups);
};

// The routines of `path`, or nullptr where the path is not available.
const FieldRoutines* fieldRoutinesOf(FieldPath path);

// The routines in use. Holds the portable ones from constant initialisation
// on, before any code runs, and the start-up choice once it is made.
extern FieldRoutines activeFieldRoutines;

}  // namespace curvehash
