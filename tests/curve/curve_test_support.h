// Shared pieces of the curve tests: each curve on each field path beside its
// OpenSSL counterpart, conversions between Points and OpenSSL's EC_POINTs,
// and a seeded source of random scalars. BIGNUM conversions come from the
// field tests' helpers.
#pragma once

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "curve/curve.h"
#include "curve_cases.h"
#include "field/field_path.h"
#include "field/field_test_support.h"
#include "field/word.h"

namespace curvehash::test {

// One curve with the field path that serves it in a test. Suites whose
// results depend on field arithmetic run on every path (skipping those the
// processor lacks); the others, comparing constants, on the portable path.
struct CurveOnPath {
    const CurveCase* curve;
    FieldPath path;
};

inline std::vector<CurveOnPath> curvesOnEveryPath() {
    std::vector<CurveOnPath> cases;
    for (const CurveCase& c : curveCases)
        for (FieldPath path : allFieldPaths) cases.push_back({&c, path});
    return cases;
}

inline std::vector<CurveOnPath> curvesOnPortablePath() {
    std::vector<CurveOnPath> cases;
    for (const CurveCase& c : curveCases) cases.push_back({&c, FieldPath::portable});
    return cases;
}

inline std::string curveOnPathName(const ::testing::TestParamInfo<CurveOnPath>& info) {
    return std::string(info.param.curve->name) + "_" + fieldPathName(info.param.path);
}

inline void PrintTo(const CurveOnPath& c, std::ostream* os) { *os << c.curve->name << " on " << fieldPathName(c.path); }

struct GroupFree {
    void operator()(EC_GROUP* group) const { EC_GROUP_free(group); }
};
struct EcPointFree {
    void operator()(EC_POINT* point) const { EC_POINT_free(point); }
};
using EcGroup = std::unique_ptr<EC_GROUP, GroupFree>;
using EcPoint = std::unique_ptr<EC_POINT, EcPointFree>;

// Writes `value` into the first `count` Words; it must fit.
inline void fromBignum(Word* words, std::size_t count, const BIGNUM* value) {
    const FieldElement element = fromBignum(value, count, 0);
    for (std::size_t i = 0; i < count; ++i) words[i] = element[i];
}

// `wordCount` Words of each coordinate are compared; the rest is ignored.
inline ::testing::AssertionResult samePoint(const Point& left, const Point& right, std::size_t wordCount) {
    for (std::size_t i = 0; i < wordCount; ++i) {
        if (left.x[i] != right.x[i] || left.y[i] != right.y[i]) {
            return ::testing::AssertionFailure()
                   << "\n  x " << hexWords(left.x.data(), wordCount) << "\n  y " << hexWords(left.y.data(), wordCount)
                   << "\nis not\n  x " << hexWords(right.x.data(), wordCount) << "\n  y "
                   << hexWords(right.y.data(), wordCount) << "\n";
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult isInfinity(const Point& P, std::size_t wordCount) {
    return samePoint(P, Point{}, wordCount);
}

// The Words of a Point above wordCount, which no point operation may touch.
inline std::vector<Word> wordsAbove(const Point& P, std::size_t wordCount) {
    std::vector<Word> words(P.x.begin() + wordCount, P.x.end());
    words.insert(words.end(), P.y.begin() + wordCount, P.y.end());
    return words;
}

// Fills the Words of P above wordCount with a recognisable pattern.
inline void fillAbove(Point& P, std::size_t wordCount, Word pattern) {
    for (std::size_t i = wordCount; i < P.x.size(); ++i) {
        P.x[i] = pattern ^ Word(i);
        P.y[i] = ~pattern ^ Word(i);
    }
}

// A fixture per curve and field path: the OpenSSL group and conversions
// both ways, with the field operations served by the path.
class CurveTest : public ::testing::TestWithParam<CurveOnPath> {
protected:
    void SetUp() override {
        if (!fieldPathAvailable(GetParam().path)) GTEST_SKIP() << fieldPathName(GetParam().path) << " is not available here";
        pathScope.emplace(GetParam().path);
        group.reset(EC_GROUP_new_by_curve_name(curveCase().nid));
        ASSERT_NE(group, nullptr);
        ctx.reset(BN_CTX_new());
        ASSERT_NE(ctx, nullptr);
        curve = curveCase().curve;
        k = curve->wordCount;
    }

    const CurveCase& curveCase() const { return *GetParam().curve; }

    EcPoint newEcPoint() const { return EcPoint(EC_POINT_new(group.get())); }

    // Our Point for an OpenSSL point; the Words above k are zero.
    Point toPoint(const EC_POINT* ecPoint) const {
        Point P{};
        if (EC_POINT_is_at_infinity(group.get(), ecPoint)) return P;
        Bignum x = newBignum(), y = newBignum();
        EXPECT_EQ(EC_POINT_get_affine_coordinates(group.get(), ecPoint, x.get(), y.get(), ctx.get()), 1);
        fromBignum(P.x.data(), k, x.get());
        fromBignum(P.y.data(), k, y.get());
        return P;
    }

    // OpenSSL's point for ours; fails the test if P is not on the curve.
    EcPoint toEcPoint(const Point& P) const {
        EcPoint ecPoint = newEcPoint();
        if (isInfinity(P, k)) {
            EXPECT_EQ(EC_POINT_set_to_infinity(group.get(), ecPoint.get()), 1);
        } else {
            Bignum x = toBignum(P.x.data(), k), y = toBignum(P.y.data(), k);
            EXPECT_EQ(EC_POINT_set_affine_coordinates(group.get(), ecPoint.get(), x.get(), y.get(), ctx.get()), 1)
                << "not a point of " << curveCase().name;
        }
        return ecPoint;
    }

    // scalar * G by OpenSSL.
    Point referenceMultiple(const BIGNUM* scalar) const {
        EcPoint result = newEcPoint();
        EXPECT_EQ(EC_POINT_mul(group.get(), result.get(), scalar, nullptr, nullptr, ctx.get()), 1);
        return toPoint(result.get());
    }

    Point referenceMultiple(const Word* scalar, std::size_t words) const {
        return referenceMultiple(toBignum(scalar, words).get());
    }

    // A random multiple of G, computed by OpenSSL.
    Point randomPoint() {
        std::vector<Word> scalar = randomBits(curveCase().m - 1);
        return referenceMultiple(scalar.data(), scalar.size());
    }

    // k Words holding a random integer below 2^bits.
    std::vector<Word> randomBits(unsigned bits) { return randomScalar(rng, k, bits); }

    std::optional<FieldPathScope> pathScope;
    EcGroup group;
    BnContext ctx;
    const CurveParams* curve = nullptr;
    std::size_t k = 0;
    std::mt19937_64 rng{0x5eed};
};

}  // namespace curvehash::test
