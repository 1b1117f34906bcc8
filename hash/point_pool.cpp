// Pairwise affine additions with shared inversions, on the pool's lane
// groups.
#include "hash/point_pool.h"

#include <array>
#include <cstring>
#include <type_traits>

#include "curve/point_words.h"
#include "field/field.h"
#include "field/field_batch.h"
#include "field/verify.h"
#include "hash/wide_loops.h"

namespace curvehash {
namespace {

// Limbs of one limb pair of all four lanes.
constexpr std::size_t pairLimbs = 2 * laneCount;

// Calls body(std::integral_constant<std::size_t, pairs>) with the field's
// limb pair count, so that the loops over a group have a fixed length.
template <class Body>
void withLanePairs(FieldId field, Body body) {
    switch (field) {
        case FieldId::b283: return body(std::integral_constant<std::size_t, fieldLanePairs(FieldId::b283)>{});
        case FieldId::b409: return body(std::integral_constant<std::size_t, fieldLanePairs(FieldId::b409)>{});
        case FieldId::b571: return body(std::integral_constant<std::size_t, fieldLanePairs(FieldId::b571)>{});
    }
}

// Lane `toLane` of the group at `to` <- lane `fromLane` of the group at
// `from`: one 16-byte move per limb pair.
template <std::size_t Pairs>
void copyLane(LaneLimb* to, std::size_t toLane, const LaneLimb* from, std::size_t fromLane) {
    for (std::size_t q = 0; q < Pairs; ++q)
        std::memcpy(to + q * pairLimbs + 2 * toLane, from + q * pairLimbs + 2 * fromLane, 2 * sizeof(LaneLimb));
}

// Lanes `first` to 3 of the group at `limbs` <- 0.
template <std::size_t Pairs>
void clearLanesFrom(LaneLimb* limbs, std::size_t first) {
    for (std::size_t q = 0; q < Pairs; ++q)
        for (std::size_t lane = first; lane < laneCount; ++lane) limbs[q * pairLimbs + 2 * lane] = limbs[q * pairLimbs + 2 * lane + 1] = 0;
}

// Point i of the pool <- lane `lane` of the groups x and y.
template <std::size_t Pairs>
void putLane(PointPool* pool, std::size_t i, const LaneLimb* x, const LaneLimb* y, std::size_t lane) {
    PoolLaneGroup& px = pool->x[i / laneCount];
    PoolLaneGroup& py = pool->y[i / laneCount];
    // A group is started whole, so that its lanes past the pool's points
    // hold field elements too (the pair sums compute on them unseen).
    if (i % laneCount == 0) {
        clearLanesFrom<Pairs>(px.limbs, 1);
        clearLanesFrom<Pairs>(py.limbs, 1);
    }
    copyLane<Pairs>(px.limbs, i % laneCount, x, lane);
    copyLane<Pairs>(py.limbs, i % laneCount, y, lane);
}

// The pool's point i <- point j.
template <std::size_t Pairs>
void movePoint(PointPool* pool, std::size_t i, std::size_t j) {
    copyLane<Pairs>(pool->x[i / laneCount].limbs, i % laneCount, pool->x[j / laneCount].limbs, j % laneCount);
    copyLane<Pairs>(pool->y[i / laneCount].limbs, i % laneCount, pool->y[j / laneCount].limbs, j % laneCount);
}

}  // namespace

void poolAppend(PointPool* pool, const Point& P, const CurveParams* curve) {
    CURVEHASH_VERIFY_CHECK(pool->count < pointPoolCapacity);
    CURVEHASH_VERIFY_CHECK(!isInfinity(&P, curve->wordCount));
    LaneGroup x, y;
    laneLoad(x, 0, curve->field, P.x.data());
    laneLoad(y, 0, curve->field, P.y.data());
    withLanePairs(curve->field, [&](auto pairs) { putLane<pairs>(pool, pool->count, x.limbs, y.limbs, 0); });
    ++pool->count;
}

void poolAppendLanes(PointPool* pool, const LaneGroup* x, const LaneGroup* y, std::size_t count,
                     const CurveParams* curve) {
    CURVEHASH_VERIFY_CHECK(pool->count + count <= pointPoolCapacity);
    if (count == 0) return;
    withLanePairs(curve->field, [&](auto pairs) {
        if (pool->count % laneCount == 0) {
            // On a group boundary, as always but after a round that left a
            // hole: whole groups, in one copy per coordinate.
            static_assert(sizeof(PoolLaneGroup) == sizeof(LaneGroup));
            const std::size_t first = pool->count / laneCount;
            const std::size_t groups = (count + laneCount - 1) / laneCount;
            std::memcpy(pool->x[first].limbs, x, groups * sizeof(LaneGroup));
            std::memcpy(pool->y[first].limbs, y, groups * sizeof(LaneGroup));
            if (const std::size_t used = count % laneCount; used != 0) {
                clearLanesFrom<pairs>(pool->x[first + groups - 1].limbs, used);
                clearLanesFrom<pairs>(pool->y[first + groups - 1].limbs, used);
            }
        } else {
            for (std::size_t e = 0; e < count; ++e)
                putLane<pairs>(pool, pool->count + e, x[e / laneCount].limbs, y[e / laneCount].limbs, e % laneCount);
        }
    });
    pool->count += count;
}

Point poolPoint(const PointPool* pool, std::size_t i, const CurveParams* curve) {
    LaneGroup x, y;
    withLanePairs(curve->field, [&](auto pairs) {
        copyLane<pairs>(x.limbs, 0, pool->x[i / laneCount].limbs, i % laneCount);
        copyLane<pairs>(y.limbs, 0, pool->y[i / laneCount].limbs, i % laneCount);
    });
    Point P{};
    laneStore(P.x.data(), curve->field, x, 0);
    laneStore(P.y.data(), curve->field, y, 0);
    return P;
}

namespace {

// The pool's point i <- P (which may be the point at infinity: the place
// is then a hole, to be filled when the round ends).
void setPoolPoint(PointPool* pool, std::size_t i, const Point& P, const CurveParams* curve) {
    LaneGroup x, y;
    laneLoad(x, 0, curve->field, P.x.data());
    laneLoad(y, 0, curve->field, P.y.data());
    withLanePairs(curve->field, [&](auto pairs) {
        copyLane<pairs>(pool->x[i / laneCount].limbs, i % laneCount, x.limbs, 0);
        copyLane<pairs>(pool->y[i / laneCount].limbs, i % laneCount, y.limbs, 0);
    });
}

// Pair group j of a round: the pairs it holds (4 but in the last).
std::size_t pairsInGroup(const PoolRound& round, std::size_t j) {
    const std::size_t left = round.pairs - j * laneCount;
    return left < laneCount ? left : laneCount;
}

// The pairs of pair group j whose denominators are zero: P + P becomes
// 2P, P + (-P) the point at infinity (a hole), each in the place of the
// pair's first point; their denominators become 1.
void settleEqualX(PointPool* pool, PoolRound* round, std::size_t j, unsigned lanes, LaneGroup& denominator,
                  const CurveParams* curve) {
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
        if ((lanes >> lane & 1) == 0) continue;
        const std::size_t first = j * laneCount + lane;
        const Point P = poolPoint(pool, first, curve);
        const Point Q = poolPoint(pool, first + round->stay, curve);
        Point sum;
        pointAdd(&sum, &P, &Q, curve);
        if (isInfinity(&sum, curve->wordCount)) round->vanished[j] |= static_cast<unsigned char>(1u << lane);
        setPoolPoint(pool, first, sum, curve);
        laneSetSmall(denominator, lane, curve->field, 1);
    }
    round->settled[j] = static_cast<unsigned char>(lanes);
}

template <std::size_t Pairs>
[[gnu::always_inline]] inline std::size_t pairDenominators(PointPool* pool, LaneGroup* denominators, PoolRound* round, const CurveParams* curve) {
    constexpr std::size_t limbs = Pairs * pairLimbs;
    const std::size_t n = pool->count;
    const std::size_t stay = laneCount * ((n + 2 * laneCount - 1) / (2 * laneCount));
    round->stay = stay;
    round->pairs = n > stay ? n - stay : 0;
    const std::size_t groups = (round->pairs + laneCount - 1) / laneCount;
    const std::size_t offset = stay / laneCount;
    for (std::size_t j = 0; j < groups; ++j) {
        const LaneLimb* x1 = pool->x[j].limbs;
        const LaneLimb* x2 = pool->x[j + offset].limbs;
        LaneLimb* sum = denominators[j].limbs;
        // Limb i belongs to lane (i % 8) / 2: the OR of each lane's limbs
        // tells a zero denominator, an equal x.
        for (std::size_t i = 0; i < limbs; ++i) sum[i] = x1[i] ^ x2[i];
        LaneLimb any[pairLimbs] = {};
        for (std::size_t q = 0; q < Pairs; ++q)
            for (std::size_t i = 0; i < pairLimbs; ++i) any[i] |= sum[q * pairLimbs + i];
        unsigned equal = 0;
        const std::size_t used = pairsInGroup(*round, j);
        for (std::size_t lane = 0; lane < used; ++lane)
            equal |= ((any[2 * lane] | any[2 * lane + 1]) == 0 ? 1u : 0u) << lane;
        round->settled[j] = round->vanished[j] = 0;
        if (equal != 0) settleEqualX(pool, round, j, equal, denominators[j], curve);
    }
    return round->pairs;
}

// (x1, y1) + (x2, y2) with lambda = (y1 + y2) / (x1 + x2) for every pair:
// x3 = lambda^2 + lambda + x1 + x2 + a, y3 = (x3 + x1) lambda + x3 + y1,
// written over the first point. Each step runs over all pair groups, so
// that the lane routines see them in one call.
template <std::size_t Pairs>
[[gnu::always_inline]] inline void combinePairs(PointPool* pool, const PoolRound& round, const LaneGroup* inverses, const CurveParams* curve) {
    constexpr std::size_t limbs = Pairs * pairLimbs;
    const FieldId f = curve->field;
    const std::size_t groups = (round.pairs + laneCount - 1) / laneCount;
    if (groups == 0) return;
    const std::size_t offset = round.stay / laneCount;
    std::array<LaneGroup, poolPairGroupsMax> lambda, t, x3;  // every limb read is written first
    // a in limb 0 of every lane.
    LaneLimb aTerm[limbs] = {};
    for (std::size_t lane = 0; lane < laneCount; ++lane) aTerm[2 * lane] = curve->a;
    for (std::size_t j = 0; j < groups; ++j) {
        const LaneLimb* y1 = pool->y[j].limbs;
        const LaneLimb* y2 = pool->y[j + offset].limbs;
        for (std::size_t i = 0; i < limbs; ++i) t[j].limbs[i] = y1[i] ^ y2[i];
    }
    lanesMul(lambda.data(), f, t.data(), inverses, groups);
    lanesSquare(t.data(), f, lambda.data(), groups);
    // A group whose every lane is a pair to write (all but the last and
    // those with settled pairs) takes x3 at once, in place of x1, and y3
    // after the product; the others lane by lane from x3 and t.
    const auto writtenLanes = [&](std::size_t j) {
        return ((1u << pairsInGroup(round, j)) - 1) & ~static_cast<unsigned>(round.settled[j]);
    };
    const auto wholeGroup = [&](std::size_t j) { return writtenLanes(j) == (1u << laneCount) - 1; };
    for (std::size_t j = 0; j < groups; ++j) {
        LaneLimb* x1 = pool->x[j].limbs;
        const LaneLimb* x2 = pool->x[j + offset].limbs;
        for (std::size_t i = 0; i < limbs; ++i) {
            x3[j].limbs[i] = t[j].limbs[i] ^ lambda[j].limbs[i] ^ x1[i] ^ x2[i] ^ aTerm[i];
            t[j].limbs[i] = x3[j].limbs[i] ^ x1[i];
        }
        if (wholeGroup(j)) std::memcpy(x1, x3[j].limbs, sizeof(LaneLimb) * limbs);
    }
    lanesMul(t.data(), f, t.data(), lambda.data(), groups);
    for (std::size_t j = 0; j < groups; ++j) {
        LaneLimb* y1 = pool->y[j].limbs;
        if (wholeGroup(j)) {
            for (std::size_t i = 0; i < limbs; ++i) y1[i] ^= t[j].limbs[i] ^ x3[j].limbs[i];
            continue;
        }
        const unsigned written = writtenLanes(j);
        for (std::size_t i = 0; i < limbs; ++i) t[j].limbs[i] ^= x3[j].limbs[i] ^ y1[i];
        for (std::size_t lane = 0; lane < laneCount; ++lane) {
            if ((written >> lane & 1) == 0) continue;
            copyLane<Pairs>(pool->x[j].limbs, lane, x3[j].limbs, lane);
            copyLane<Pairs>(y1, lane, t[j].limbs, lane);
        }
    }
    // The last points fill the holes, the highest hole first, so that the
    // point moved down is never a hole itself.
    std::size_t count = pool->count - round.pairs;
    for (std::size_t j = groups; j-- > 0;) {
        for (std::size_t lane = laneCount; lane-- > 0;) {
            if ((round.vanished[j] >> lane & 1) == 0) continue;
            const std::size_t hole = j * laneCount + lane;
            if (hole != --count) movePoint<Pairs>(pool, hole, count);
        }
    }
    pool->count = count;
}

// The last two points <- their sum, by pointAdd: for pools too small to
// pair by lanes.
void addLastTwo(PointPool* pool, const CurveParams* curve) {
    const Point P = poolPoint(pool, pool->count - 2, curve);
    const Point Q = poolPoint(pool, pool->count - 1, curve);
    Point sum;
    pointAdd(&sum, &P, &Q, curve);
    pool->count -= 2;
    if (!isInfinity(&sum, curve->wordCount)) poolAppend(pool, sum, curve);
}

// The two steps of a round per field, in a baseline and a wide copy
// (hash/wide_loops.h).
#define CURVEHASH_POOL_STEPS(suffix, target)                                                                     \
    target std::size_t pairDenominators##suffix(PointPool* pool, LaneGroup* denominators, PoolRound* round,     \
                                                const CurveParams* curve) {                                     \
        switch (curve->field) {                                                                                 \
            case FieldId::b283: return pairDenominators<fieldLanePairs(FieldId::b283)>(pool, denominators, round, curve); \
            case FieldId::b409: return pairDenominators<fieldLanePairs(FieldId::b409)>(pool, denominators, round, curve); \
            case FieldId::b571: break;                                                                          \
        }                                                                                                       \
        return pairDenominators<fieldLanePairs(FieldId::b571)>(pool, denominators, round, curve);               \
    }                                                                                                           \
    target void combinePairs##suffix(PointPool* pool, const PoolRound& round, const LaneGroup* inverses,        \
                                     const CurveParams* curve) {                                                \
        switch (curve->field) {                                                                                 \
            case FieldId::b283: return combinePairs<fieldLanePairs(FieldId::b283)>(pool, round, inverses, curve); \
            case FieldId::b409: return combinePairs<fieldLanePairs(FieldId::b409)>(pool, round, inverses, curve); \
            case FieldId::b571: break;                                                                          \
        }                                                                                                       \
        return combinePairs<fieldLanePairs(FieldId::b571)>(pool, round, inverses, curve);                       \
    }

CURVEHASH_POOL_STEPS(Baseline, )
#if CURVEHASH_HAVE_WIDE_LOOPS
CURVEHASH_POOL_STEPS(Wide, CURVEHASH_WIDE_TARGET)
#endif

#undef CURVEHASH_POOL_STEPS

}  // namespace

std::size_t poolPairDenominators(PointPool* pool, LaneGroup* denominators, PoolRound* round,
                                 const CurveParams* curve) {
#if CURVEHASH_HAVE_WIDE_LOOPS
    if (wideLoopsServe()) return pairDenominatorsWide(pool, denominators, round, curve);
#endif
    return pairDenominatorsBaseline(pool, denominators, round, curve);
}

void poolCombinePairs(PointPool* pool, const PoolRound& round, const LaneGroup* inverses, const CurveParams* curve) {
#if CURVEHASH_HAVE_WIDE_LOOPS
    if (wideLoopsServe()) return combinePairsWide(pool, round, inverses, curve);
#endif
    combinePairsBaseline(pool, round, inverses, curve);
}

void poolReduce(PointPool* pool, std::size_t atMost, const CurveParams* curve) {
    while (pool->count > atMost && pool->count > 1) {
        if (pool->count <= laneCount) {
            addLastTwo(pool, curve);
            continue;
        }
        std::array<LaneGroup, poolPairGroups> denominators, inverses;
        PoolRound round;
        const std::size_t pairs = poolPairDenominators(pool, denominators.data(), &round, curve);
        fieldInvertLanes(inverses.data(), denominators.data(), pairs, curve->field);
        poolCombinePairs(pool, round, inverses.data(), curve);
    }
}

void poolSum(PointPool* pool, ProjectivePoint* out, const CurveParams* curve) {
    poolReduce(pool, projectiveFinishPoints, curve);
    projectiveSetInfinity(out, curve);
    for (std::size_t i = 0; i < pool->count; ++i) {
        const Point P = poolPoint(pool, i, curve);
        projectiveAddAffine(out, out, &P, curve);
    }
    pool->count = 0;
}

}  // namespace curvehash
