// The public multiply, square, invert and half-trace, and the table of
// routines behind them, one entry per FieldPath.
//
// The entry in use is copied into activeFieldRoutines once when the program
// starts: the path CURVEHASH_FIELD_PATH names, or else the widest
// carry-less path that the build carries and the processor runs, the
// portable code otherwise. activeFieldRoutines is
// constant-initialised to the portable code, so a call that comes before
// the choice, from another static initialiser, is served correctly too. In
// the hot path the choice costs one load and an indirect call.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "field/field.h"
#include "field/field_lanes.h"
#include "field/field_path.h"
#include "field/field_portable.h"
#include "field/field_routines.h"
#include "field/lanes_one_by_one.h"
#include "field/verify.h"

#include "field/clmul/clmul_config.h"

#if CURVEHASH_HAVE_CARRYLESS
#include "field/clmul/clmul_paths.h"
#endif

namespace curvehash {

namespace {

constexpr FieldRoutines portableRoutines{fieldMulPortable,
                                         fieldSquarePortable,
                                         fieldInvertPortable,
                                         halfTracePortable,
                                         lanesMulOneByOne<fieldMulPortable>,
                                         lanesSquareOneByOne<fieldSquarePortable>,
                                         lanesHalfTraceOneByOne<halfTracePortable>};

#if CURVEHASH_HAVE_CLMUL
// clmul256's single-element routines with the four-lane kernels and the
// GFNI half-trace on 512-bit registers.
const FieldRoutines clmul512Routines = [] {
    FieldRoutines routines = clmul256Routines;
    routines.mulLanes = clmul512MulLanes;
    routines.squareLanes = clmul512SquareLanes;
    routines.halfTraceLanes = clmul512HalfTraceLanes;
    return routines;
}();
#endif

// Indexed by FieldPath. A path that this build does not carry has no
// routines.
const FieldRoutines* const routinesByPath[fieldPathCount] = {
    &portableRoutines,
#if CURVEHASH_HAVE_CLMUL
    &clmul128Routines,
    &clmul256Routines,
    &clmul512Routines,
#else
    nullptr,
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

// Why CURVEHASH_FIELD_PATH could not be followed; empty when it could.
char requestError[200] = "";

void listAvailablePaths(char* text, std::size_t size) {
    text[0] = '\0';
    for (FieldPath path : allFieldPaths) {
        if (!fieldPathAvailable(path)) continue;
        const std::size_t used = std::strlen(text);
        std::snprintf(text + used, size - used, "%s%s", used == 0 ? "" : ", ", fieldPathName(path));
    }
}

// The path the environment asks for; false (with requestError written) when
// it names none or one that cannot run here.
bool requestedPath(const char* name, FieldPath* path) {
    char available[80];
    listAvailablePaths(available, sizeof available);
    if (!fieldPathFromName(name, path)) {
        std::snprintf(requestError, sizeof requestError,
                      "%s=%.40s: unknown field path (this processor runs: %s)", fieldPathVariable, name, available);
        return false;
    }
    if (!fieldPathAvailable(*path)) {
        std::snprintf(requestError, sizeof requestError,
                      "%s=%s: this build or processor cannot run that field path (it runs: %s)", fieldPathVariable,
                      name, available);
        return false;
    }
    return true;
}

FieldPath widestAvailablePath() {
    FieldPath widest = FieldPath::portable;
    for (FieldPath path : allFieldPaths)
        if (fieldPathAvailable(path)) widest = path;
    return widest;
}

// The start-up choice, unless a test or benchmark has chosen already.
[[maybe_unused]] const bool startupChoice = [] {
    if (pathChosen) return true;
    const char* name = std::getenv(fieldPathVariable);
    if (name == nullptr || name[0] == '\0') {
        useFieldPath(widestAvailablePath());
        return true;
    }
    FieldPath path = FieldPath::portable;
    if (requestedPath(name, &path)) useFieldPath(path);
    return true;
}();

}  // namespace

constinit FieldRoutines activeFieldRoutines = portableRoutines;

const char* fieldPathName(FieldPath path) {
    switch (path) {
        case FieldPath::portable: return "portable";
        case FieldPath::clmul128: return "clmul128";
        case FieldPath::clmul256: return "clmul256";
        case FieldPath::clmul512: return "clmul512";
        case FieldPath::pmull: return "pmull";
    }
    return "unknown";
}

bool fieldPathFromName(const char* name, FieldPath* path) {
    for (FieldPath candidate : allFieldPaths)
        if (std::strcmp(name, fieldPathName(candidate)) == 0) {
            *path = candidate;
            return true;
        }
    return false;
}

const char* fieldPathRequestError() { return requestError[0] == '\0' ? nullptr : requestError; }

bool fieldPathAvailable(FieldPath path) {
    switch (path) {
        case FieldPath::portable: return true;
#if CURVEHASH_HAVE_CLMUL
        case FieldPath::clmul128: return clmul128Available();
        case FieldPath::clmul256: return clmul256Available();
        case FieldPath::clmul512: return clmul512Available();
#else
        case FieldPath::clmul128:
        case FieldPath::clmul256:
        case FieldPath::clmul512: return false;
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

void lanesMul(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b, std::size_t groups) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    activeFieldRoutines.mulLanes(out, field, a, b, groups);
}

void lanesSquare(LaneGroup* out, FieldId field, const LaneGroup* a, std::size_t groups) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    activeFieldRoutines.squareLanes(out, field, a, groups);
}

void lanesHalfTrace(LaneGroup* out, FieldId field, const LaneGroup* in, std::size_t groups) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    activeFieldRoutines.halfTraceLanes(out, field, in, groups);
}

void halfTrace(Word* out, FieldId field, Word* value) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    CURVEHASH_VERIFY_CHECK(fieldIsReduced(field, value));
    activeFieldRoutines.halfTrace(out, field, value);
}

}  // namespace curvehash
