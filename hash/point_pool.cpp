// Pairwise affine additions with shared inversions.
#include "hash/point_pool.h"

#include "curve/point_words.h"
#include "field/field.h"
#include "field/field_batch.h"
#include "field/verify.h"

namespace curvehash {

void poolAppend(PointPool* pool, const Point& P, const CurveParams* curve) {
    CURVEHASH_VERIFY_CHECK(pool->count < pointPoolCapacity);
    CURVEHASH_VERIFY_CHECK(!isInfinity(&P, curve->wordCount));
    copyPoint(&pool->points[pool->count], &P, curve->wordCount);
    ++pool->count;
}

// A pair is (points[i], points[i + 1]) for even i below count - 1. The first
// step leaves an equal-x pair as (P + Q, infinity); the second step knows it
// by the point at infinity in second place, which no pool point is before.

std::size_t poolPairDenominators(PointPool* pool, LaneGroup* denominators, const CurveParams* curve) {
    const std::size_t k = curve->wordCount;
    std::size_t written = 0;
    for (std::size_t i = 0; i + 1 < pool->count; i += 2) {
        Point& P = pool->points[i];
        Point& Q = pool->points[i + 1];
        if (wordsEqual(P.x.data(), Q.x.data(), k)) {
            pointAdd(&P, &P, &Q, curve);  // 2P, or infinity for P + (-P)
            setInfinity(&Q, k);
            continue;
        }
        FieldElement sum;
        wordsXor(sum.data(), P.x.data(), Q.x.data(), k);
        laneLoad(denominators[written / laneCount], written % laneCount, curve->field, sum.data());
        ++written;
    }
    return written;
}

namespace {

// Up to four pairs on their way through the lane routines, with the pool
// positions their sums go to.
struct PairLanes {
    LaneGroup x1{}, x2{}, y1{}, y2{};
    std::size_t target[laneCount]{};
    std::size_t used = 0;
};

// (x1, y1) + (x2, y2) with lambda = (y1 + y2) / (x1 + x2):
// x3 = lambda^2 + lambda + x1 + x2 + a, y3 = (x3 + x1) lambda + x3 + y1.
void addPairLanes(PointPool* pool, PairLanes& pairs, const LaneGroup& inverses, const CurveParams* curve) {
    const FieldId f = curve->field;
    for (LaneGroup* operand : {&pairs.x1, &pairs.x2, &pairs.y1, &pairs.y2}) laneClearFrom(*operand, pairs.used, f);
    LaneGroup lambda{}, t{}, x3{};
    lanesXor(t, pairs.y1, pairs.y2, f);
    lanesMul(&lambda, f, &t, &inverses, 1);
    lanesSquare(&t, f, &lambda, 1);
    lanesXor4(x3, t, lambda, pairs.x1, pairs.x2, f);
    for (std::size_t lane = 0; lane < laneCount; ++lane) x3.limbs[laneLimbIndex(lane, 0)] ^= curve->a;
    lanesXor(t, x3, pairs.x1, f);
    lanesMul(&t, f, &t, &lambda, 1);
    lanesXor3(t, t, x3, pairs.y1, f);  // y3
    for (std::size_t lane = 0; lane < pairs.used; ++lane) {
        Point& sum = pool->points[pairs.target[lane]];
        laneStore(sum.x.data(), f, x3, lane);
        laneStore(sum.y.data(), f, t, lane);
    }
    pairs.used = 0;
}

}  // namespace

// Sums are written at or below the pair's own index, and a pair is read
// into lanes before anything is written at its place, so the pool closes up
// as it goes.
void poolCombinePairs(PointPool* pool, const LaneGroup* inverses, const CurveParams* curve) {
    const std::size_t k = curve->wordCount;
    const FieldId f = curve->field;
    PairLanes pairs;
    const LaneGroup* inverse = inverses;
    std::size_t kept = 0;
    for (std::size_t i = 0; i + 1 < pool->count; i += 2) {
        const Point& P = pool->points[i];
        const Point& Q = pool->points[i + 1];
        if (isInfinity(&Q, k)) {  // settled in the first step
            if (!isInfinity(&P, k)) {
                if (kept != i) copyPoint(&pool->points[kept], &P, k);
                ++kept;
            }
            continue;
        }
        const std::size_t lane = pairs.used;
        laneLoad(pairs.x1, lane, f, P.x.data());
        laneLoad(pairs.y1, lane, f, P.y.data());
        laneLoad(pairs.x2, lane, f, Q.x.data());
        laneLoad(pairs.y2, lane, f, Q.y.data());
        pairs.target[lane] = kept++;
        if (++pairs.used == laneCount) addPairLanes(pool, pairs, *inverse++, curve);
    }
    if (pairs.used > 0) addPairLanes(pool, pairs, *inverse, curve);
    if (pool->count % 2 == 1) {
        const std::size_t last = pool->count - 1;
        if (kept != last) copyPoint(&pool->points[kept], &pool->points[last], k);
        ++kept;
    }
    pool->count = kept;
}

void poolReduce(PointPool* pool, std::size_t atMost, const CurveParams* curve) {
    while (pool->count > atMost && pool->count > 1) {
        std::array<LaneGroup, poolPairGroups> denominators, inverses;
        const std::size_t pairs = poolPairDenominators(pool, denominators.data(), curve);
        fieldInvertLanes(inverses.data(), denominators.data(), pairs, curve->field);
        poolCombinePairs(pool, inverses.data(), curve);
    }
}

void poolSum(PointPool* pool, ProjectivePoint* out, const CurveParams* curve) {
    poolReduce(pool, projectiveFinishPoints, curve);
    projectiveSetInfinity(out, curve);
    for (std::size_t i = 0; i < pool->count; ++i) projectiveAddAffine(out, out, &pool->points[i], curve);
    pool->count = 0;
}

}  // namespace curvehash
