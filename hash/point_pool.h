// The running sum as a pool of affine points, added pairwise.
//
// An affine addition needs one inversion, of x1 + x2. Adding the pool's
// points in pairs, (0, 1), (2, 3), ..., lets all those inversions share one
// batched inversion, together with whatever else the caller inverts in the
// same batch (the point search's candidates). A pair is added in two steps
// around that inversion:
//
//   pairs = poolPairDenominators(pool, denominators, curve);
//   ... invert denominators[0 .. pairs) (and the caller's own elements) ...
//   poolCombinePairs(pool, inverses, curve);
//
// after which every pair has become one point; points that summed to the
// point at infinity are gone. Pairs with equal x (P + P, P + (-P)) are
// settled by pointAdd in the first step and need no denominator.
#pragma once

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

// Lane groups that hold one denominator per pair of a full pool, as many as
// fieldInvertLanes needs for them.
inline constexpr std::size_t poolPairGroups = invertLanesGroups(pointPoolCapacity / 2);

// First step: settle the pairs with equal x and write x1 + x2 of each other
// pair, in pool order, as elements 0, 1, ... of `denominators` in lane form
// (element e in lane e % 4 of group e / 4; room for pool->count / 2
// elements). Returns the number written.
std::size_t poolPairDenominators(PointPool* pool, LaneGroup* denominators, const CurveParams* curve);

// Second step: `inverses` holds the inverses of the denominators of the
// first step, in their order and lane form; the lanes of its last group
// past them must hold field elements (fieldInvertLanes puts 1 there). Every
// pair becomes its sum, four pairs at a time through the lane routines, and
// the sums close up in pool order; points at infinity leave the pool.
void poolCombinePairs(PointPool* pool, const LaneGroup* inverses, const CurveParams* curve);

// Pairwise rounds, one batched inversion each, until at most `atMost`
// points are left.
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
