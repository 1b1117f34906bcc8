// The running sum as a pool of affine points in lane form, added pairwise.
//
// An affine addition needs one inversion, of x1 + x2. Adding the pool's
// points in pairs lets all those inversions share one batched inversion,
// together with whatever else the caller inverts in the same batch (the
// point search's candidates). A pair is two points in the same lane of two
// groups: with n points and S = n / 2 rounded up to a multiple of 4, point
// e is paired with point e + S for e below n - S, so the denominators are
// whole-group sums and the pair sums land, group by group, where the first
// points of the pairs were; the points from n - S to S stay where they are,
// and the pool is left with the S points 0 to S - 1, whole groups. The sum
// of the pool is the same point whatever the pairing.
//
// A pair is added in two steps around the inversion:
//
//   PoolRound round;
//   pairs = poolPairDenominators(pool, denominators, &round, curve);
//   ... invert denominators[0 .. pairs) (and the caller's own elements) ...
//   poolCombinePairs(pool, round, inverses, curve);
//
// after which every pair has become one point; points that summed to the
// point at infinity are gone (the last points fill their places). Pairs with
// equal x (P + P, P + (-P)) are settled by pointAdd in the first step; their
// denominators are written as 1.
#pragma once

#include <array>
#include <cstddef>

#include "curve/curve.h"
#include "curve/projective.h"
#include "field/field_batch.h"
#include "field/field_lanes.h"
#include "hash/hash_interface.h"

namespace curvehash {

// Add P to the pool (P must not be the point at infinity, and the pool
// must have room).
void poolAppend(PointPool* pool, const Point& P, const CurveParams* curve);

// Add the first `count` lanes of the groups x[0], y[0], x[1], y[1], ... (a
// multiple of 4 apart from the last group's) to the pool, which must have
// room; the other lanes of the last group are not read.
void poolAppendLanes(PointPool* pool, const LaneGroup* x, const LaneGroup* y, std::size_t count,
                     const CurveParams* curve);

// Point i of the pool (i below count), as an affine point.
Point poolPoint(const PointPool* pool, std::size_t i, const CurveParams* curve);

// Pair groups of a full pool, and the lane groups that hold one denominator
// per pair of it, as many as fieldInvertLanes needs for them.
inline constexpr std::size_t poolPairGroupsMax = pointPoolGroups / 2;
inline constexpr std::size_t poolPairGroups = invertLanesGroups(laneCount * poolPairGroupsMax);

// What the first step leaves for the second: the pairing, and per pair
// group the lanes settled by pointAdd (bit l for lane l) and, among them,
// those whose sum is the point at infinity.
struct PoolRound {
    std::size_t pairs;   // pairs, and denominators written
    std::size_t stay;    // S: the pool's size after the round, holes aside
    std::array<unsigned char, poolPairGroupsMax> settled, vanished;
};

// First step: settle the pairs with equal x and write x1 + x2 of every
// pair, in pair order, as elements 0, 1, ... of `denominators` in lane form
// (element e in lane e % 4 of group e / 4; 1 for a settled pair). Returns
// the number written; the lanes of the last group past them receive values
// of no meaning, which the caller may overwrite.
std::size_t poolPairDenominators(PointPool* pool, LaneGroup* denominators, PoolRound* round,
                                 const CurveParams* curve);

// Second step: `inverses` holds the inverses of the denominators of the
// first step, in their order and lane form; the lanes of its last group
// past them must hold field elements (fieldInvertLanes puts 1 there). Every
// pair becomes its sum, all pair groups at once through the lane routines;
// points at infinity leave the pool.
void poolCombinePairs(PointPool* pool, const PoolRound& round, const LaneGroup* inverses, const CurveParams* curve);

// Pairwise rounds, one batched inversion each, until at most `atMost`
// points are left (below 5 points the lanes cannot pair, and single
// pointAdds finish the job).
void poolReduce(PointPool* pool, std::size_t atMost, const CurveParams* curve);

// Below this many points a round's inversion costs more than López–Dahab
// mixed additions of the rest (8M + 5S each, against about 5M + 1S and a
// share of the inversion per affine pair).
inline constexpr std::size_t projectiveFinishPoints = 16;

// out <- the sum of the pool's points (the point at infinity for an empty
// pool): pairwise rounds down to projectiveFinishPoints, then mixed
// additions, so that the caller's single conversion to affine is the only
// inversion left. The pool is spent.
void poolSum(PointPool* pool, ProjectivePoint* out, const CurveParams* curve);

}  // namespace curvehash
