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

std::size_t poolPairDenominators(PointPool* pool, FieldElement* denominators, const CurveParams* curve) {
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
        wordsXor(denominators[written].data(), P.x.data(), Q.x.data(), k);
        ++written;
    }
    return written;
}

void poolCombinePairs(PointPool* pool, const FieldElement* inverses, const CurveParams* curve) {
    const std::size_t k = curve->wordCount;
    const FieldElement* inverse = inverses;
    for (std::size_t i = 0; i + 1 < pool->count; i += 2) {
        Point& P = pool->points[i];
        Point& Q = pool->points[i + 1];
        if (isInfinity(&Q, k)) continue;  // settled in the first step
        const Word* x1 = P.x.data();
        const Word* y1 = P.y.data();
        const Word* x2 = Q.x.data();
        FieldElement lambda, t, x3;
        wordsXor(t.data(), y1, Q.y.data(), k);
        fieldMul(lambda.data(), curve->field, t.data(), inverse->data());  // (y1 + y2) / (x1 + x2)
        ++inverse;
        fieldSquare(t.data(), curve->field, lambda.data());
        for (std::size_t w = 0; w < k; ++w) x3[w] = t[w] ^ lambda[w] ^ x1[w] ^ x2[w];
        x3[0] ^= curve->a;
        wordsXor(t.data(), x3.data(), x1, k);
        fieldMul(t.data(), curve->field, t.data(), lambda.data());
        for (std::size_t w = 0; w < k; ++w) P.y[w] = t[w] ^ x3[w] ^ y1[w];
        copyWords(P.x.data(), x3.data(), k);
        setInfinity(&Q, k);
    }
    // Close the gaps, keeping the order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pool->count; ++i) {
        if (isInfinity(&pool->points[i], k)) continue;
        if (kept != i) copyPoint(&pool->points[kept], &pool->points[i], k);
        ++kept;
    }
    pool->count = kept;
}

void poolReduce(PointPool* pool, std::size_t atMost, const CurveParams* curve) {
    while (pool->count > atMost && pool->count > 1) {
        std::array<FieldElement, pointPoolCapacity / 2> denominators, inverses;
        const std::size_t pairs = poolPairDenominators(pool, denominators.data(), curve);
        fieldInvertBatch(inverses.data(), denominators.data(), pairs, curve->field);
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
