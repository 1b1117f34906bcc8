// The running-sum pool against the affine group law: crafted sequences of
// points (P then P, P then -P, runs that pass through the point at infinity)
// and longer random ones with repeats and negatives, summed by the pool
// (its pairwise rounds, its projective additions, or both) and by pointAdd
// one point at a time.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "curve/point_words.h"
#include "field/field.h"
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

INSTANTIATE_TEST_SUITE_P(Curves, PointPoolTest, ::testing::ValuesIn(curves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace curvehash::hashtest
