// The checking build's checks: in a normal build they vanish without
// evaluating their condition; in the checking build a broken condition
// stops the program with its place, and the field routines refuse unreduced
// inputs and unknown fields.
#include <gtest/gtest.h>

#include "field/field.h"
#include "field/verify.h"
#include "field_test_support.h"

namespace curvehash::test {
namespace {

#if defined(CURVEHASH_VERIFY) && CURVEHASH_VERIFY

TEST(VerifyCheckDeathTest, BrokenConditionAbortsWithItsPlace) {
    int evaluated = 0;
    CURVEHASH_VERIFY_CHECK(++evaluated > 0);
    EXPECT_EQ(evaluated, 1);
    EXPECT_DEATH(CURVEHASH_VERIFY_CHECK(evaluated == 0), "verify_test.cpp:[0-9]+: check failed: evaluated == 0");
}

TEST(VerifyCheckDeathTest, FieldRoutinesRefuseUnreducedInputsAndUnknownFields) {
    for (const FieldCase& field : fieldCases) {
        SCOPED_TRACE(field.name);
        FieldElement reduced = monomial(field, field.m - 1), unreduced = reduced, out{};
        unreduced[field.m / wordBits] |= Word{1} << (field.m % wordBits);  // bit m
        EXPECT_TRUE(fieldIsReduced(field.id, reduced.data()));
        EXPECT_FALSE(fieldIsReduced(field.id, unreduced.data()));
        EXPECT_DEATH(fieldMul(out.data(), field.id, reduced.data(), unreduced.data()), "check failed");
        EXPECT_DEATH(fieldSquare(out.data(), field.id, unreduced.data()), "check failed");
        EXPECT_DEATH(fieldInvert(out.data(), field.id, unreduced.data()), "check failed");
        EXPECT_DEATH(halfTrace(out.data(), field.id, unreduced.data()), "check failed");
        EXPECT_DEATH(fieldTrace(field.id, unreduced.data()), "check failed");
    }
    FieldElement one{};
    one[0] = 1;
    EXPECT_DEATH(fieldSquare(one.data(), static_cast<FieldId>(3), one.data()), "fieldIdKnown");
}

#else

TEST(VerifyCheck, VanishesWithoutEvaluatingItsCondition) {
    int evaluated = 0;
    CURVEHASH_VERIFY_CHECK(++evaluated > 1);
    EXPECT_EQ(evaluated, 0);
}

#endif

}  // namespace
}  // namespace curvehash::test
