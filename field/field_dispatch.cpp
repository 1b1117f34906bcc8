// The public multiply, square, invert and half-trace, and the table of
// routines behind them, one entry per FieldPath.
//
// The entry in use is copied into activeFieldRoutines once when the program
// starts: the widest carry-less path that the build carries and the
// processor runs, the portable code otherwise. activeFieldRoutines is
// constant-initialised to the portable code, so a call that comes before
// the choice, from another static initialiser, is served correctly too. In
// the hot path the choice costs one load and an indirect call.
#include "field/field.h"
#include "field/field_path.h"
#include "field/field_portable.h"
#include "field/field_routines.h"
#include "field/verify.h"

#include "field/clmul/clmul_config.h"

#if CURVEHASH_HAVE_CARRYLESS
#include "field/clmul/clmul_paths.h"
#endif

namespace curvehash {

namespace {

constexpr FieldRoutines portableRoutines{fieldMulPortable, fieldSquarePortable, fieldInvertPortable,
                                         halfTracePortable};

// Indexed by FieldPath. A path that this build does not carry has no
// routines.
constexpr const FieldRoutines* routinesByPath[fieldPathCount] = {
    &portableRoutines,
#if CURVEHASH_HAVE_CLMUL
    &clmul128Routines,
    &clmul256Routines,
#else
    nullptr,
    nullptr,
#endif
#if CURVEHASH_HAVE_PMULL
    &pmullRoutines,
#else
    nullptr,
#endif
};

FieldPath activePath = FieldPath::portable;
bool pathChosen = false;

FieldPath widestAvailablePath() {
    FieldPath widest = FieldPath::portable;
    for (FieldPath path : allFieldPaths)
        if (fieldPathAvailable(path)) widest = path;
    return widest;
}

// The start-up choice, unless a test or benchmark has chosen already.
[[maybe_unused]] const bool startupChoice = [] {
    if (!pathChosen) useFieldPath(widestAvailablePath());
    return true;
}();

}  // namespace

constinit FieldRoutines activeFieldRoutines = portableRoutines;

const char* fieldPathName(FieldPath path) {
    switch (path) {
        case FieldPath::portable: return "portable";
        case FieldPath::clmul128: return "clmul128";
        case FieldPath::clmul256: return "clmul256";
        case FieldPath::pmull: return "pmull";
    }
    return "unknown";
}

bool fieldPathAvailable(FieldPath path) {
    switch (path) {
        case FieldPath::portable: return true;
#if CURVEHASH_HAVE_CLMUL
        case FieldPath::clmul128: return clmul128Available();
        case FieldPath::clmul256: return clmul256Available();
#else
        case FieldPath::clmul128:
        case FieldPath::clmul256: return false;
#endif
#if CURVEHASH_HAVE_PMULL
        case FieldPath::pmull: return pmullAvailable();
#else
        case FieldPath::pmull: return false;
#endif
    }
    return false;
}

std::vector<FieldPath> availableFieldPaths() {
    std::vector<FieldPath> paths;
    for (FieldPath path : allFieldPaths)
        if (fieldPathAvailable(path)) paths.push_back(path);
    return paths;
}

const FieldRoutines* fieldRoutinesOf(FieldPath path) {
    if (!fieldPathAvailable(path)) return nullptr;
    return routinesByPath[static_cast<std::size_t>(path)];
}

FieldPath currentFieldPath() { return activePath; }

bool useFieldPath(FieldPath path) {
    const FieldRoutines* routines = fieldRoutinesOf(path);
    if (routines == nullptr) return false;
    activeFieldRoutines = *routines;
    activePath = path;
    pathChosen = true;
    return true;
}

void fieldSquare(Word* out, FieldId field, const Word* value) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    CURVEHASH_VERIFY_CHECK(fieldIsReduced(field, value));
    activeFieldRoutines.square(out, field, value);
}

void fieldMul(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    CURVEHASH_VERIFY_CHECK(fieldIsReduced(field, multiplier));
    CURVEHASH_VERIFY_CHECK(fieldIsReduced(field, multiplicand));
    activeFieldRoutines.mul(out, field, multiplier, multiplicand);
}

void fieldInvert(Word* out, FieldId field, const Word* value) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    CURVEHASH_VERIFY_CHECK(fieldIsReduced(field, value));
    activeFieldRoutines.invert(out, field, value);
}

void halfTrace(Word* out, FieldId field, Word* value) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    CURVEHASH_VERIFY_CHECK(fieldIsReduced(field, value));
    activeFieldRoutines.halfTrace(out, field, value);
}

}  // namespace curvehash
