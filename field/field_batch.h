// Many inversions for the price of one (Montgomery's simultaneous inversion).
//
// The running products v0, v0 v1, ..., v0 ... v(n-1) are formed, their last
// one is inverted once, and walking back down the products peels off one
// inverse per element: one fieldInvert and 3 (n - 1) fieldMul calls for n
// elements. It runs over the dispatched field operations, so it serves every
// field path in both widths.
#pragma once

#include <cstddef>

#include "field/field_id.h"
#include "field/field_lanes.h"
#include "field/word.h"

namespace curvehash {

// inverses[i] <- values[i]^-1 in `field` for i < count, as fieldInvert
// would give them one by one. A zero element maps to zero and leaves the
// others untouched. `inverses` and `values` are separate arrays of `count`
// elements each; Words at and above the field's word count are neither read
// nor written. count may be 0.
void fieldInvertBatch(FieldElement* inverses, const FieldElement* values, std::size_t count, FieldId field);

// Lane groups fieldInvertLanes works on for `count` elements: an even
// number, so that its chains pair up.
constexpr std::size_t invertLanesGroups(std::size_t count) { return (count + 2 * laneCount - 1) / (2 * laneCount) * 2; }

// The same on lane groups, element e being lane e % 4 of group e / 4: eight
// interleaved chains of running products (the lanes of the even and of the
// odd groups), so that neighbouring elements go through the lane routines
// together instead of waiting on each other; the chains' totals share the
// one fieldInvert. `inverses` and `values` are separate arrays of
// invertLanesGroups(count) groups. `values` is working storage: its lanes
// from `count` on are set to 1, and those lanes of `inverses` receive 1.
// Zero elements map to zero (a batch with a zero in it is inverted element
// by element). count may be 0.
void fieldInvertLanes(LaneGroup* inverses, LaneGroup* values, std::size_t count, FieldId field);

}  // namespace curvehash
