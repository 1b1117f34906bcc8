// The choice of the implementation behind the public field operations: made
// at start-up for the widest path that can run, never for a path that
// cannot, and switchable for tests and benchmarks through the one table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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
    // Each wider path needs everything the narrower one needs.
    if (fieldPathAvailable(FieldPath::clmul256)) {
        EXPECT_TRUE(fieldPathAvailable(FieldPath::clmul128));
    }
    if (fieldPathAvailable(FieldPath::clmul512)) {
        EXPECT_TRUE(fieldPathAvailable(FieldPath::clmul256));
    }
    // Every test that switches paths puts the previous one back, so the path
    // in use here is the start-up choice: the one the environment names, if
    // it names one (CI runs the tests once per path), else the widest.
    const char* requested = std::getenv(fieldPathVariable);
    FieldPath want = available.back();
    if (requested != nullptr && requested[0] != '\0') {
        ASSERT_TRUE(fieldPathFromName(requested, &want)) << requested;
        ASSERT_EQ(fieldPathRequestError(), nullptr);
    }
    EXPECT_EQ(currentFieldPath(), want);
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
        EXPECT_NE(routines->mulLanes, nullptr);
        EXPECT_NE(routines->squareLanes, nullptr);
        // clmul512 shares clmul256's single-element routines; its lane
        // routines are its own.
        for (FieldPath other : availableFieldPaths()) {
            if (other != path) {
                const FieldRoutines* theirs = fieldRoutinesOf(other);
                EXPECT_NE(theirs->mulLanes, routines->mulLanes)
                    << fieldPathName(path) << " and " << fieldPathName(other);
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
        EXPECT_EQ(activeFieldRoutines.mulLanes, fieldRoutinesOf(now)->mulLanes);
    }
    useFieldPath(startPath);
}

TEST(FieldPathChoice, NamesRoundTrip) {
    for (FieldPath path : allFieldPaths) {
        FieldPath parsed = FieldPath::portable;
        EXPECT_TRUE(fieldPathFromName(fieldPathName(path), &parsed));
        EXPECT_EQ(parsed, path);
    }
    FieldPath untouched = FieldPath::clmul128;
    for (const char* name : {"", "clmul", "CLMUL256", "portable ", "avx512"})
        EXPECT_FALSE(fieldPathFromName(name, &untouched)) << '"' << name << '"';
    EXPECT_EQ(untouched, FieldPath::clmul128);
}

}  // namespace
}  // namespace curvehash
