// The choice of the implementation behind the public field operations: made
// at start-up for the fast path wherever it can run, never for a path that
// cannot, and switchable for tests and benchmarks.
#include <gtest/gtest.h>

#include "field/clmul/clmul_config.h"
#include "field/field_path.h"
#include "field/field_portable.h"
#include "field/field_routines.h"

#if CURVEHASH_HAVE_CLMUL
#include "field/clmul/field_fast.h"
#endif

namespace curvehash {
namespace {

// Every test that switches paths puts the previous one back, so the path in
// use here is the start-up choice.
TEST(FieldPathChoice, StartsOnTheFastPathWhereItCanRun) {
#if CURVEHASH_HAVE_CLMUL
    EXPECT_EQ(fieldPathAvailable(FieldPath::fast), fastFieldAvailable());
#else
    EXPECT_FALSE(fieldPathAvailable(FieldPath::fast));  // CURVEHASH_PORTABLE_ONLY, or not x86-64
#endif
    EXPECT_TRUE(fieldPathAvailable(FieldPath::portable));
    EXPECT_EQ(currentFieldPath(), fieldPathAvailable(FieldPath::fast) ? FieldPath::fast : FieldPath::portable);
}

TEST(FieldPathChoice, SwitchesTheRoutinesAndRefusesWhatCannotRun) {
    const FieldPath startPath = currentFieldPath();

    ASSERT_TRUE(useFieldPath(FieldPath::portable));
    EXPECT_EQ(currentFieldPath(), FieldPath::portable);
    EXPECT_EQ(activeFieldRoutines.mul, &fieldMulPortable);
    EXPECT_EQ(activeFieldRoutines.square, &fieldSquarePortable);
    EXPECT_EQ(activeFieldRoutines.invert, &fieldInvertPortable);
    EXPECT_EQ(activeFieldRoutines.halfTrace, nullptr);

    const bool fastRuns = fieldPathAvailable(FieldPath::fast);
    EXPECT_EQ(useFieldPath(FieldPath::fast), fastRuns);
    if (fastRuns) {
        EXPECT_EQ(currentFieldPath(), FieldPath::fast);
        EXPECT_NE(activeFieldRoutines.mul, &fieldMulPortable);
        EXPECT_NE(activeFieldRoutines.square, &fieldSquarePortable);
        EXPECT_NE(activeFieldRoutines.invert, &fieldInvertPortable);
        EXPECT_NE(activeFieldRoutines.halfTrace, nullptr);
    } else {
        EXPECT_EQ(currentFieldPath(), FieldPath::portable);  // refused, nothing changed
        EXPECT_EQ(activeFieldRoutines.mul, &fieldMulPortable);
    }

    useFieldPath(startPath);
}

}  // namespace
}  // namespace curvehash
