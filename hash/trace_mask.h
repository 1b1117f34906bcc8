// The point search's refusal test without a multiplication.
//
// A candidate x is refused when tr(b / x^2) = 1. With t = 1/x this is
// tr(b t^2), and t -> tr(b t^2) is linear over GF(2) (squaring and the trace
// are), so it is the parity of the bits of t selected by a fixed mask M:
// bit i of M is tr(b x^(2i)), the value of the map at t = x^i.
#pragma once

#include "curve/curve.h"
#include "field/field_lanes.h"
#include "field/word.h"

namespace curvehash {

// The mask M of `curve` in curve->wordCount Words, derived on first use
// from the field's trace and multiplication.
const Word* traceMask(const CurveParams* curve);

// tr(b t^2) for the t whose Words are given: the parity of (t AND mask).
inline unsigned maskedTrace(const Word* t, const Word* mask, std::size_t wordCount) {
    Word folded = 0;
    for (std::size_t i = 0; i < wordCount; ++i) folded ^= t[i] & mask[i];
    return static_cast<unsigned>(__builtin_parityll(static_cast<unsigned long long>(folded)));
}

// The same for lane `lane` of a lane group, with the mask as 64-bit limbs
// (`pairs` limb pairs of it are read).
inline unsigned maskedTraceLane(const LaneGroup& t, std::size_t lane, const LaneLimb* mask, std::size_t pairs) {
    LaneLimb folded = 0;
    for (std::size_t q = 0; q < pairs; ++q) {
        folded ^= t.limbs[laneLimbIndex(lane, 2 * q)] & mask[2 * q];
        folded ^= t.limbs[laneLimbIndex(lane, 2 * q + 1)] & mask[2 * q + 1];
    }
    return static_cast<unsigned>(__builtin_parityll(folded));
}

}  // namespace curvehash
