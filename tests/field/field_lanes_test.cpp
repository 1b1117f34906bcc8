// The lane routines of every path against the portable one-element
// routines: edge values and values at the reduction's boundaries, each pair
// of them in every lane position, random groups, results written over an
// operand; the lane form's round trip; and the batched inversion on lanes
// against fieldInvert.
#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "field/field.h"
#include "field/field_batch.h"
#include "field/field_lanes.h"
#include "field/field_portable.h"
#include "field/field_routines.h"
#include "field_test_support.h"

namespace curvehash::test {
namespace {

// Edge values and those whose products and squares reach the places where
// the reduction changes: limb boundaries, the top limb, the degree m - 1,
// and all of the top half (whose product has the highest degree).
std::vector<FieldElement> boundaryElements(const FieldCase& field) {
    std::vector<FieldElement> values = edgeElements(field);
    for (unsigned e : {63u, 64u, 127u, 128u, field.m / 2, field.m / 2 + 1, field.m - 2})
        values.push_back(monomial(field, e));
    values.push_back(bitRange(field, 0, 64));
    values.push_back(bitRange(field, (field.m - 1) / 64 * 64, field.m));
    values.push_back(bitRange(field, field.m / 2, field.m));
    return values;
}

class FieldLanes : public ::testing::TestWithParam<std::tuple<FieldPath, FieldCase>> {
protected:
    void SetUp() override {
        routines_ = fieldRoutinesOf(std::get<0>(GetParam()));
        if (routines_ == nullptr)
            GTEST_SKIP() << fieldPathName(std::get<0>(GetParam())) << " path not available on this processor or build";
    }

    const FieldCase& field() const { return std::get<1>(GetParam()); }

    // Elements packed four to a group, in order; the limbs past the field's
    // pairs carry a canary.
    static std::vector<LaneGroup> canaryGroups(std::size_t count) {
        std::vector<LaneGroup> groups(count);
        for (LaneGroup& group : groups)
            for (LaneLimb& limb : group.limbs) limb = canaryLimb;
        return groups;
    }

    std::vector<LaneGroup> pack(const std::vector<FieldElement>& values) const {
        std::vector<LaneGroup> groups = canaryGroups((values.size() + laneCount - 1) / laneCount);
        for (std::size_t e = 0; e < values.size(); ++e)
            laneLoad(groups[e / laneCount], e % laneCount, field().id, values[e].data());
        for (std::size_t e = values.size(); e < groups.size() * laneCount; ++e)
            laneSetSmall(groups[e / laneCount], e % laneCount, field().id, 0);
        return groups;
    }

    // The lane products of a and b (same length), each lane checked against
    // fieldMulPortable, and the squares of a against fieldSquarePortable;
    // then both once more with the result written over the first operand.
    void expectLanesMatchSingles(const std::vector<FieldElement>& a, const std::vector<FieldElement>& b) const {
        const FieldId id = field().id;
        std::vector<LaneGroup> x = pack(a), y = pack(b), product = canaryGroups(x.size()),
                               square = canaryGroups(x.size());
        routines_->mulLanes(product.data(), id, x.data(), y.data(), x.size());
        routines_->squareLanes(square.data(), id, x.data(), x.size());
        std::vector<LaneGroup> inPlaceProduct = x, inPlaceSquare = x;
        routines_->mulLanes(inPlaceProduct.data(), id, inPlaceProduct.data(), y.data(), x.size());
        routines_->squareLanes(inPlaceSquare.data(), id, inPlaceSquare.data(), x.size());
        for (std::size_t e = 0; e < a.size(); ++e) {
            SCOPED_TRACE("element " + std::to_string(e) + ", lane " + std::to_string(e % laneCount));
            FieldElement want{}, got{};
            fieldMulPortable(want.data(), id, a[e].data(), b[e].data());
            laneStore(got.data(), id, product[e / laneCount], e % laneCount);
            EXPECT_EQ(hexWords(got.data(), field().wordCount), hexWords(want.data(), field().wordCount))
                << "product of " << hexWords(a[e].data(), field().wordCount) << " and "
                << hexWords(b[e].data(), field().wordCount);
            laneStore(got.data(), id, inPlaceProduct[e / laneCount], e % laneCount);
            EXPECT_EQ(hexWords(got.data(), field().wordCount), hexWords(want.data(), field().wordCount))
                << "product written over its operand";
            fieldSquarePortable(want.data(), id, a[e].data());
            laneStore(got.data(), id, square[e / laneCount], e % laneCount);
            EXPECT_EQ(hexWords(got.data(), field().wordCount), hexWords(want.data(), field().wordCount))
                << "square of " << hexWords(a[e].data(), field().wordCount);
            laneStore(got.data(), id, inPlaceSquare[e / laneCount], e % laneCount);
            EXPECT_EQ(hexWords(got.data(), field().wordCount), hexWords(want.data(), field().wordCount))
                << "square written over its operand";
        }
        for (const std::vector<LaneGroup>* results : {&product, &square, &inPlaceProduct, &inPlaceSquare})
            for (const LaneGroup& group : *results) expectSpareLimbsKept(group);
    }

    // The spare top limb of the last pair is zero in every lane, and the
    // limbs past the field's pairs were not written.
    void expectSpareLimbsKept(const LaneGroup& group) const {
        const std::size_t pairs = fieldLanePairs(field().id);
        for (std::size_t lane = 0; lane < laneCount; ++lane)
            EXPECT_EQ(group.limbs[laneLimbIndex(lane, 2 * pairs - 1)], 0u) << "spare limb of lane " << lane;
        for (std::size_t i = pairs * 2 * laneCount; i < std::size(group.limbs); ++i)
            EXPECT_EQ(group.limbs[i], canaryLimb) << "limb " << i << " past the field's pairs";
    }

    static constexpr LaneLimb canaryLimb = 0xC3A5C3A5C3A5C3A5ull;
    const FieldRoutines* routines_ = nullptr;
};

// Every ordered pair of boundary values, shifted by 0 to 3 random elements
// so that each pair meets every lane position.
TEST_P(FieldLanes, BoundaryPairsInEveryLane) {
    std::mt19937_64 rng(field().m);
    const std::vector<FieldElement> values = boundaryElements(field());
    for (std::size_t shift = 0; shift < laneCount; ++shift) {
        SCOPED_TRACE("shifted by " + std::to_string(shift));
        std::vector<FieldElement> a, b;
        for (std::size_t i = 0; i < shift; ++i) {
            a.push_back(randomElement(rng, field()));
            b.push_back(randomElement(rng, field()));
        }
        for (const FieldElement& left : values)
            for (const FieldElement& right : values) {
                a.push_back(left);
                b.push_back(right);
            }
        expectLanesMatchSingles(a, b);
    }
}

TEST_P(FieldLanes, RandomGroups) {
    std::mt19937_64 rng(field().m + 5);
    std::vector<FieldElement> a, b;
    for (int i = 0; i < 4 * 50 + 3; ++i) {
        a.push_back(randomElement(rng, field()));
        b.push_back(randomElement(rng, field()));
    }
    expectLanesMatchSingles(a, b);
}

// The lane form keeps an element's bits exactly, whatever the lane.
TEST_P(FieldLanes, LoadAndStoreKeepTheElement) {
    std::mt19937_64 rng(field().m + 6);
    for (const FieldElement& value : boundaryElements(field())) {
        LaneGroup group;
        for (LaneLimb& limb : group.limbs) limb = canaryLimb;
        for (std::size_t lane = 0; lane < laneCount; ++lane) {
            const FieldElement other = randomElement(rng, field());
            for (std::size_t l = 0; l < laneCount; ++l) laneLoad(group, l, field().id, other.data());
            laneLoad(group, lane, field().id, value.data());
            FieldElement got = other;
            laneStore(got.data(), field().id, group, lane);
            EXPECT_EQ(got, value) << "lane " << lane;  // the Words above k untouched too
            expectSpareLimbsKept(group);
        }
    }
}

// Batched inversion on lanes, served by the path under test, against one
// fieldInvert per element; sizes around multiples of four, a zero anywhere.
TEST_P(FieldLanes, InvertLanesMatchesSingles) {
    FieldPathScope scope(std::get<0>(GetParam()));
    std::mt19937_64 rng(field().m + 7);
    const FieldId id = field().id;
    for (std::size_t size : {1u, 3u, 4u, 5u, 8u, 9u, 13u, 30u, 129u}) {
        for (bool withZero : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + " elements" + (withZero ? ", one of them zero" : ""));
            std::vector<FieldElement> values;
            for (std::size_t i = 0; i < size; ++i) values.push_back(randomElement(rng, field()));
            for (const FieldElement& edge : edgeElements(field())) values[rng() % size] = edge;
            if (!withZero)
                for (FieldElement& value : values)
                    if (wordsAreZero(value.data(), field().wordCount)) value = monomial(field(), 3);
            if (withZero) values[rng() % size] = FieldElement{};
            std::vector<LaneGroup> groups = pack(values);
            groups.resize(invertLanesGroups(size));
            std::vector<LaneGroup> inverses(groups.size());
            fieldInvertLanes(inverses.data(), groups.data(), size, id);
            for (std::size_t e = 0; e < size; ++e) {
                FieldElement want{}, got{};
                fieldInvert(want.data(), id, values[e].data());
                laneStore(got.data(), id, inverses[e / laneCount], e % laneCount);
                EXPECT_EQ(hexWords(got.data(), field().wordCount), hexWords(want.data(), field().wordCount))
                    << "element " << e;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PathsAndFields, FieldLanes,
                         ::testing::Combine(::testing::ValuesIn(allFieldPaths), ::testing::ValuesIn(fieldCases)),
                         PathAndFieldName{});

}  // namespace
}  // namespace curvehash::test
