// The running-sum pool against the affine group law: crafted sequences of
// points (P then P, P then -P, runs that pass through the point at infinity)
// and longer random ones with repeats and negatives, summed by the pool
// (its pairwise rounds, its projective additions, or both) and by pointAdd
// one point at a time; and single rounds over pools whose lane pairs were
// made equal or opposite, at sizes that leave partial groups.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "curve/on_curve.h"
#include "curve/point_words.h"
#include "field/field.h"
#include "field/field_path.h"
#include "field/field_path_support.h"
#include "field/field_test_support.h"
#include "hash/point_pool.h"
#include "hash_test_support.h"

namespace curvehash::hashtest {
namespace {

struct CurveCase {
    const char* name;
    const CurveParams* curve;
};
const CurveCase curves[] = {{"B283", &curveB283}, {"B409", &curveB409}, {"B571", &curveB571}};

class PointPoolTest : public ::testing::TestWithParam<CurveCase> {
protected:
    const CurveParams* curve() const { return GetParam().curve; }
    std::size_t k() const { return curve()->wordCount; }

    // Multiples of the generator: entry 0 of the fixed-base table is G.
    Point multiple(unsigned n) const {
        Point sum{};
        for (unsigned i = 0; i < n; ++i) pointAdd(&sum, &sum, &curve()->baseTable[0], curve());
        return sum;
    }
    Point negative(const Point& P) const {
        Point N = P;
        wordsXor(N.y.data(), P.x.data(), P.y.data(), k());
        return N;
    }

    // G, 2G, ..., 60G: the points the lane-partner cases draw from.
    std::vector<Point> firstMultiples() const {
        std::vector<Point> some{multiple(1)};
        while (some.size() < 60) {
            Point next;
            pointAdd(&next, &some.back(), &some.front(), curve());
            some.push_back(next);
        }
        return some;
    }
    void oneRoundCases(const std::vector<Point>& multiples) const;

    std::string text(const Point& P) const {
        return test::hexWords(P.x.data(), k()) + " / " + test::hexWords(P.y.data(), k());
    }

    // The pool's sum of `points` equals the one-by-one sum, whether the
    // pairwise affine rounds take it down to one point or the projective
    // additions take the whole pool.
    void expectPoolSum(const std::vector<Point>& points) const {
        Point want{};
        for (const Point& P : points) pointAdd(&want, &want, &P, curve());
        for (std::size_t roundsDownTo : {std::size_t{1}, pointPoolCapacity}) {
            SCOPED_TRACE(roundsDownTo == 1 ? "affine rounds" : "projective additions");
            PointPool pool;
            pool.count = 0;
            for (const Point& P : points) poolAppend(&pool, P, curve());
            poolReduce(&pool, roundsDownTo, curve());
            ProjectivePoint sum;
            poolSum(&pool, &sum, curve());
            Point got;
            projectiveToAffine(&got, &sum, curve());
            EXPECT_EQ(text(got), text(want));
        }
    }
};

TEST_P(PointPoolTest, CraftedSequences) {
    const Point P = multiple(1), Q = multiple(2), R = multiple(5);
    const Point minusP = negative(P), minusQ = negative(Q);
    const struct {
        const char* name;
        std::vector<Point> points;
    } cases[] = {
        {"empty", {}},
        {"one point", {R}},
        {"P then P", {P, P}},
        {"P then -P", {P, minusP}},
        {"P, -P, Q", {P, minusP, Q}},
        {"P, Q, -P, -Q: pairs that cancel a round later", {P, Q, minusP, minusQ}},
        {"P four times: doublings in two rounds", {P, P, P, P}},
        {"2G then G + G", {Q, P, P}},
        {"through infinity and out again", {P, minusP, P, minusP, R, Q, minusQ}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPoolSum(c.points);
    }
}

TEST_P(PointPoolTest, RandomSequencesWithRepeatsAndNegatives) {
    std::mt19937_64 rng(29);
    std::vector<Point> some;
    for (unsigned n = 1; n <= 12; ++n) some.push_back(multiple(n));
    for (std::size_t length : {std::size_t{3}, std::size_t{16}, std::size_t{57}, pointPoolCapacity}) {
        SCOPED_TRACE(length);
        std::vector<Point> points;
        for (std::size_t i = 0; i < length; ++i) {
            const Point& P = some[rng() % some.size()];
            points.push_back(rng() % 3 == 0 ? negative(P) : P);
        }
        expectPoolSum(points);
    }
}

// One round pairs point e with point e + S (S: half the pool rounded up to
// a multiple of 4). Each case makes some of those partners equal (2P) or
// opposite (a hole, filled from the end of the pool) and checks the count
// after the round, that every point left is a curve point, and the sum;
// then appends a few points off the group boundary and checks the sum
// again. On every field path: the round's loops have a wide copy that
// serves on clmul512 alone.
TEST_P(PointPoolTest, OneRoundWithEqualAndOppositeLanePartners) {
    const std::vector<Point> multiples = firstMultiples();
    for (FieldPath path : allFieldPaths) {
        test::FieldPathScope scope(path);
        if (!scope.active()) {
            std::printf("[   NOTE   ] %s path not available here, skipped\n", fieldPathName(path));
            continue;
        }
        SCOPED_TRACE(std::string(fieldPathName(path)) + " path");
        oneRoundCases(multiples);
    }
}

void PointPoolTest::oneRoundCases(const std::vector<Point>& multiples) const {
    enum Partner { doubled, cancelled };
    const struct {
        std::size_t count;
        std::vector<std::pair<std::size_t, Partner>> partners;  // first point of the pair, what its partner is
    } cases[] = {
        {5, {{0, cancelled}}},                              // one pair in a group of its own, gone
        {6, {{1, doubled}}},
        {7, {{0, doubled}, {1, cancelled}, {2, cancelled}}},
        {8, {{0, cancelled}, {1, cancelled}, {2, cancelled}, {3, cancelled}}},  // nothing left
        {13, {{3, cancelled}, {4, cancelled}}},             // the second pair group holds one pair
        {57, {{0, doubled}, {20, cancelled}, {24, cancelled}}},  // 25 pairs: the last alone in its group
        {pointPoolCapacity, {{5, cancelled}, {6, doubled}, {40, cancelled}, {67, cancelled}}},
    };
    std::mt19937_64 rng(41);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " points");
        const std::size_t stay = (c.count + 7) / 8 * 4;
        std::vector<Point> points;
        for (std::size_t i = 0; i < c.count; ++i) points.push_back(multiples[1 + rng() % 40]);  // 2G to 41G
        std::size_t holes = 0;
        for (const auto& [first, partner] : c.partners) {
            points[first + stay] = partner == doubled ? points[first] : negative(points[first]);
            holes += partner == cancelled ? 1 : 0;
        }
        Point want{};
        for (const Point& P : points) pointAdd(&want, &want, &P, curve());

        PointPool pool;
        pool.count = 0;
        for (const Point& P : points) poolAppend(&pool, P, curve());
        poolReduce(&pool, c.count - 1, curve());
        ASSERT_EQ(pool.count, stay - holes);
        Point got{};
        for (std::size_t i = 0; i < pool.count; ++i) {
            const Point P = poolPoint(&pool, i, curve());
            EXPECT_FALSE(isInfinity(&P, k())) << "point " << i;
            EXPECT_TRUE(pointOnCurve(&P, curve())) << "point " << i;
            pointAdd(&got, &got, &P, curve());
        }
        EXPECT_EQ(text(got), text(want));

        // Three more points in lane form, in lanes 0 to 2 of x and y.
        std::array<LaneGroup, 1> x, y;
        for (std::size_t lane = 0; lane < 3; ++lane) {
            const Point& P = multiples[49 + lane];  // 50G to 52G
            laneLoad(x[0], lane, curve()->field, P.x.data());
            laneLoad(y[0], lane, curve()->field, P.y.data());
            pointAdd(&want, &want, &P, curve());
        }
        poolAppendLanes(&pool, x.data(), y.data(), 3, curve());
        ProjectivePoint sum;
        poolSum(&pool, &sum, curve());
        projectiveToAffine(&got, &sum, curve());
        EXPECT_EQ(text(got), text(want));
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, PointPoolTest, ::testing::ValuesIn(curves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace curvehash::hashtest
