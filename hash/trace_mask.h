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

// The same for the four lanes of a lane group at once, from the mask in
// every lane of `mask` (laneBroadcast of traceMask); Pairs is the field's
// limb pair count. Bit l of the result is the trace of lane l. One pass
// over the group: limb i of each limb pair belongs to lane (i % 8) / 2.
template <std::size_t Pairs>
inline unsigned maskedTraceLanes(const LaneGroup& t, const LaneGroup& mask) {
    constexpr std::size_t pairLimbs = 2 * laneCount;
    LaneLimb folded[pairLimbs] = {};
    for (std::size_t q = 0; q < Pairs; ++q)
        for (std::size_t i = 0; i < pairLimbs; ++i) folded[i] ^= t.limbs[q * pairLimbs + i] & mask.limbs[q * pairLimbs + i];
    unsigned traces = 0;
    for (std::size_t lane = 0; lane < laneCount; ++lane)
        traces |= static_cast<unsigned>(__builtin_parityll(folded[2 * lane] ^ folded[2 * lane + 1])) << lane;
    return traces;
}

}  // namespace curvehash
