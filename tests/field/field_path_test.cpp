// The choice of the implementation behind the public field operations: made
// at start-up for the widest path that can run, never for a path that
// cannot, and switchable for tests and benchmarks through the one table.
#include <gtest/gtest.h>

#include <algorithm>

#include "field/clmul/clmul_config.h"
#include "field/field_path.h"
#include "field/field_portable.h"
#include "field/field_routines.h"

namespace curvehash {
namespace {

TEST(FieldPathChoice, ListsTheAvailablePathsAndStartsOnTheWidest) {
    const std::vector<FieldPath> available = availableFieldPaths();
    ASSERT_FALSE(available.empty());
    EXPECT_EQ(available.front(), FieldPath::portable);
    for (FieldPath path : allFieldPaths) {
        const bool listed = std::find(available.begin(), available.end(), path) != available.end();
        EXPECT_EQ(listed, fieldPathAvailable(path)) << fieldPathName(path);
        EXPECT_EQ(fieldRoutinesOf(path) != nullptr, listed) << fieldPathName(path);
    }
#if !CURVEHASH_HAVE_CARRYLESS
    EXPECT_EQ(available.size(), 1u);  // CURVEHASH_PORTABLE_ONLY, or neither x86-64 nor aarch64
#endif
    // A build carries the paths of its own architecture only.
    if (!CURVEHASH_HAVE_CLMUL) {
        EXPECT_FALSE(fieldPathAvailable(FieldPath::clmul128));
    }
    if (!CURVEHASH_HAVE_PMULL) {
        EXPECT_FALSE(fieldPathAvailable(FieldPath::pmull));
    }
    // The 256-bit path needs everything the 128-bit one needs.
    if (fieldPathAvailable(FieldPath::clmul256)) {
        EXPECT_TRUE(fieldPathAvailable(FieldPath::clmul128));
    }
    // Every test that switches paths puts the previous one back, so the path
    // in use here is the start-up choice.
    EXPECT_EQ(currentFieldPath(), available.back());
}

TEST(FieldPathChoice, EveryPathHasRoutinesOfItsOwn) {
    const FieldRoutines* portable = fieldRoutinesOf(FieldPath::portable);
    ASSERT_NE(portable, nullptr);
    EXPECT_EQ(portable->mul, &fieldMulPortable);
    EXPECT_EQ(portable->square, &fieldSquarePortable);
    EXPECT_EQ(portable->invert, &fieldInvertPortable);
    EXPECT_EQ(portable->halfTrace, &halfTracePortable);
    for (FieldPath path : availableFieldPaths()) {
        const FieldRoutines* routines = fieldRoutinesOf(path);
        EXPECT_NE(routines->mul, nullptr);
        EXPECT_NE(routines->square, nullptr);
        EXPECT_NE(routines->invert, nullptr);
        EXPECT_NE(routines->halfTrace, nullptr);
        for (FieldPath other : availableFieldPaths()) {
            if (other != path) {
                EXPECT_NE(fieldRoutinesOf(other)->mul, routines->mul) << fieldPathName(path);
            }
        }
    }
}

TEST(FieldPathChoice, SwitchesToTheTableEntryAndRefusesWhatCannotRun) {
    const FieldPath startPath = currentFieldPath();
    for (FieldPath path : allFieldPaths) {
        ASSERT_TRUE(useFieldPath(FieldPath::portable));
        const bool runs = fieldPathAvailable(path);
        EXPECT_EQ(useFieldPath(path), runs) << fieldPathName(path);
        const FieldPath now = runs ? path : FieldPath::portable;  // refused: nothing changed
        EXPECT_EQ(currentFieldPath(), now);
        EXPECT_EQ(activeFieldRoutines.mul, fieldRoutinesOf(now)->mul);
        EXPECT_EQ(activeFieldRoutines.square, fieldRoutinesOf(now)->square);
        EXPECT_EQ(activeFieldRoutines.invert, fieldRoutinesOf(now)->invert);
        EXPECT_EQ(activeFieldRoutines.halfTrace, fieldRoutinesOf(now)->halfTrace);
    }
    useFieldPath(startPath);
}

}  // namespace
}  // namespace curvehash
