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
#include "hash/curvehash.h"

namespace curvehash {

// Add P to the pool (P must not be the point at infinity, and the pool
// must have room).
void poolAppend(PointPool* pool, const Point& P, const CurveParams* curve);

// First step: settle the pairs with equal x and write x1 + x2 of each other
// pair, in pool order, into `denominators` (room for pool->count / 2).
// Returns the number written.
std::size_t poolPairDenominators(PointPool* pool, FieldElement* denominators, const CurveParams* curve);

// Second step: `inverses` holds the inverses of the denominators of the
// first step, in their order. Every pair becomes its sum; points at
// infinity leave the pool.
void poolCombinePairs(PointPool* pool, const FieldElement* inverses, const CurveParams* curve);

// Sum the pool down to at most one point, one batched inversion per
// halving.
void poolCollapse(PointPool* pool, const CurveParams* curve);

// The sum of the pool's points (the point at infinity for an empty pool),
// once poolCollapse has left at most one.
void poolSum(const PointPool* pool, Point* out, const CurveParams* curve);

}  // namespace curvehash
