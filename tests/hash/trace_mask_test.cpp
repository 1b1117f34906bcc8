// The refusal test by mask: parity(t AND M) = tr(b t^2) for every t, checked
// on the basis elements x^i (which fix M bit by bit) and on random t; and
// the four-lane form against it, lane by lane.
#include <gtest/gtest.h>

#include <random>

#include "field/field.h"
#include "field/field_test_support.h"
#include "hash/trace_mask.h"

namespace curvehash::hashtest {
namespace {

TEST(TraceMask, ParityOfMaskedInverseIsTheTraceOfBOverXSquared) {
    const CurveParams* curves[] = {&curveB283, &curveB409, &curveB571};
    std::mt19937_64 rng(31);
    for (std::size_t c = 0; c < 3; ++c) {
        const CurveParams* curve = curves[c];
        const test::FieldCase& field = test::fieldCases[c];
        SCOPED_TRACE(field.name);
        const std::size_t k = curve->wordCount;
        const Word* mask = traceMask(curve);
        auto byDefinition = [&](const FieldElement& t) {
            FieldElement s;
            fieldSquare(s.data(), curve->field, t.data());
            fieldMul(s.data(), curve->field, s.data(), curve->b);
            return static_cast<unsigned>(fieldTrace(curve->field, s.data()));
        };
        for (unsigned i = 0; i < field.m; ++i) {
            const FieldElement t = test::monomial(field, i);
            ASSERT_EQ(maskedTrace(t.data(), mask, k), byDefinition(t)) << "x^" << i;
        }
        for (int trial = 0; trial < 200; ++trial) {
            const FieldElement t = test::randomElement(rng, field);
            ASSERT_EQ(maskedTrace(t.data(), mask, k), byDefinition(t)) << trial;
        }
        // Four lanes at once: groups of random elements and monomials.
        LaneGroup laneMask{};
        laneBroadcast(laneMask, curve->field, mask);
        for (int trial = 0; trial < 50; ++trial) {
            LaneGroup t{};
            unsigned want = 0;
            for (std::size_t lane = 0; lane < laneCount; ++lane) {
                const FieldElement e = trial % 2 == 0 ? test::randomElement(rng, field)
                                                      : test::monomial(field, static_cast<unsigned>(rng() % field.m));
                laneLoad(t, lane, curve->field, e.data());
                want |= maskedTrace(e.data(), mask, k) << lane;
            }
            unsigned got = 0;
            switch (curve->field) {
                case FieldId::b283: got = maskedTraceLanes<fieldLanePairs(FieldId::b283)>(t, laneMask); break;
                case FieldId::b409: got = maskedTraceLanes<fieldLanePairs(FieldId::b409)>(t, laneMask); break;
                case FieldId::b571: got = maskedTraceLanes<fieldLanePairs(FieldId::b571)>(t, laneMask); break;
            }
            ASSERT_EQ(got, want) << trial;
        }
        // Nothing at or above bit m: the mask is an element of the field.
        for (unsigned bit = field.m; bit < k * wordBits; ++bit)
            EXPECT_EQ((mask[bit / wordBits] >> (bit % wordBits)) & 1, 0u);
    }
}

}  // namespace
}  // namespace curvehash::hashtest
