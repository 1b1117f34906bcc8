// The public multiply, square and invert, and the choice of the code behind
// them and behind halfTrace.
//
// The choice is a table of function pointers (field_routines.h), made once
// when the program starts: the carry-less-multiply backend where the build
// carries it and the processor runs it (its 256-bit form where available),
// the portable code otherwise. The table is constant-initialised to the
// portable code, so a call that comes before the choice, from another static
// initialiser, is served correctly too. In the hot path the choice costs one
// load and an indirect call.
#include "field/field.h"
#include "field/field_path.h"
#include "field/field_portable.h"
#include "field/field_routines.h"

#include "field/clmul/clmul_config.h"

#if CURVEHASH_HAVE_CLMUL
#include "field/clmul/clmul_paths.h"
#include "field/field_shape.h"
#endif

namespace curvehash {

namespace {

constexpr FieldRoutines portableRoutines{fieldMulPortable, fieldSquarePortable, fieldInvertPortable, nullptr};

#if CURVEHASH_HAVE_CLMUL

template <class Field>
bool isPolyOf(const Word* poly) {
    Word diff = 0;
    for (std::size_t i = 0; i < Field::k; ++i) diff |= poly[i] ^ Field::poly[i];
    return diff == 0;
}

// The fast inversion knows only the three fields, each by its word count;
// any other word count or polynomial goes to the portable inversion, which
// works for all.
bool fastInversionCovers(std::size_t wordCount, const Word* poly) {
    switch (wordCount) {
        case wordCount283: return isPolyOf<Field283>(poly);
        case wordCount409: return isPolyOf<Field409>(poly);
        case wordCount571: return isPolyOf<Field571>(poly);
        default: return false;
    }
}

template <void (*invertFast)(Word*, std::size_t, const Word*)>
void invertFastWherePossible(Word* out, std::size_t wordCount, const Word* value, const Word* poly) {
    if (fastInversionCovers(wordCount, poly)) {
        invertFast(out, wordCount, value);
    } else {
        fieldInvertPortable(out, wordCount, value, poly);
    }
}

constexpr FieldRoutines clmul128Routines{fieldMulClmul128, fieldSquareClmul128,
                                         invertFastWherePossible<fieldInvertClmul128>, halfTraceClmul128};
constexpr FieldRoutines clmul256Routines{fieldMulClmul256, fieldSquareClmul256,
                                         invertFastWherePossible<fieldInvertClmul256>, halfTraceClmul256};

#endif

FieldPath activePath = FieldPath::portable;
bool pathChosen = false;

// The start-up choice, unless a test or benchmark has chosen already.
[[maybe_unused]] const bool startupChoice = [] {
    if (!pathChosen) useFieldPath(fieldPathAvailable(FieldPath::fast) ? FieldPath::fast : FieldPath::portable);
    return true;
}();

}  // namespace

constinit FieldRoutines activeFieldRoutines = portableRoutines;

bool fieldPathAvailable(FieldPath path) {
    if (path == FieldPath::portable) return true;
#if CURVEHASH_HAVE_CLMUL
    return clmul128Available();
#else
    return false;
#endif
}

FieldPath currentFieldPath() { return activePath; }

bool useFieldPath(FieldPath path) {
    if (!fieldPathAvailable(path)) return false;
    activeFieldRoutines = portableRoutines;
#if CURVEHASH_HAVE_CLMUL
    if (path == FieldPath::fast) activeFieldRoutines = clmul256Available() ? clmul256Routines : clmul128Routines;
#endif
    activePath = path;
    pathChosen = true;
    return true;
}

void fieldSquare(Word* out, std::size_t wordCount, const Word* value) {
    activeFieldRoutines.square(out, wordCount, value);
}

void fieldMul(Word* out, std::size_t wordCount, const Word* multiplier, const Word* multiplicand) {
    activeFieldRoutines.mul(out, wordCount, multiplier, multiplicand);
}

void fieldInvert(Word* out, std::size_t wordCount, const Word* value, const Word* poly) {
    activeFieldRoutines.invert(out, wordCount, value, poly);
}

}  // namespace curvehash
