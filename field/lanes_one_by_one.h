// The lane routines of a path that has no lane kernels: each lane through
// the path's own single-element routine, so that callers of lanesMul,
// lanesSquare and lanesHalfTrace have one code path on every processor. A lane whose operand
// is zero costs no product here: callers clear the lanes they do not use.
#pragma once

#include <cstddef>

#include "field/field_id.h"
#include "field/field_lanes.h"
#include "field/word.h"

namespace curvehash {

template <void (*Mul)(Word*, FieldId, const Word*, const Word*)>
void lanesMulOneByOne(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b, std::size_t groups) {
    for (std::size_t g = 0; g < groups; ++g)
        for (std::size_t lane = 0; lane < laneCount; ++lane) {
            if (laneIsZero(a[g], lane, field) || laneIsZero(b[g], lane, field)) {
                laneSetSmall(out[g], lane, field, 0);
                continue;
            }
            FieldElement x, y;
            laneStore(x.data(), field, a[g], lane);
            laneStore(y.data(), field, b[g], lane);
            Mul(x.data(), field, x.data(), y.data());
            laneLoad(out[g], lane, field, x.data());
        }
}

template <void (*Square)(Word*, FieldId, const Word*)>
void lanesSquareOneByOne(LaneGroup* out, FieldId field, const LaneGroup* a, std::size_t groups) {
    for (std::size_t g = 0; g < groups; ++g)
        for (std::size_t lane = 0; lane < laneCount; ++lane) {
            if (laneIsZero(a[g], lane, field)) {
                laneSetSmall(out[g], lane, field, 0);
                continue;
            }
            FieldElement x;
            laneStore(x.data(), field, a[g], lane);
            Square(x.data(), field, x.data());
            laneLoad(out[g], lane, field, x.data());
        }
}

// The input lane is copied out first: the single-element half-trace uses
// its input as working storage. The half-trace is linear, so a zero lane
// gives zero without one.
template <void (*HalfTrace)(Word*, FieldId, Word*)>
void lanesHalfTraceOneByOne(LaneGroup* out, FieldId field, const LaneGroup* in, std::size_t groups) {
    for (std::size_t g = 0; g < groups; ++g)
        for (std::size_t lane = 0; lane < laneCount; ++lane) {
            if (laneIsZero(in[g], lane, field)) {
                laneSetSmall(out[g], lane, field, 0);
                continue;
            }
            FieldElement x;
            laneStore(x.data(), field, in[g], lane);
            HalfTrace(x.data(), field, x.data());
            laneLoad(out[g], lane, field, x.data());
        }
}

}  // namespace curvehash
