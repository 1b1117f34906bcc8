// Point recovery: the y of one of the two curve points with a given x.
//
// With z = y / x the curve equation becomes z^2 + z = x + a + b / x^2. For x
// of trace 1 (every candidate the hash builds) this is solvable exactly when
// b / x^2 has trace 0, which the refusal test checks before any further work;
// the half-trace then gives z, and the choice bit of x picks z or z + 1.
#include "curve/curve.h"
#include "curve/on_curve.h"
#include "field/field.h"
#include "field/field_tables.h"
#include "field/verify.h"

namespace curvehash {

namespace {
// The choice bit is the top bit of the hash's block field: bit 255, 319 or
// 511 of x, in both builds the top bit of one Word.
constexpr std::size_t choiceBit283 = 255;
constexpr std::size_t choiceBit409 = 319;
constexpr std::size_t choiceBit571 = 511;
static_assert(choiceBit283 % wordBits == wordBits - 1 && choiceBit409 % wordBits == wordBits - 1 &&
              choiceBit571 % wordBits == wordBits - 1);
}  // namespace

int pointFromX(Point* P, const CurveParams* curve) {
    const FieldId f = curve->field;
    std::size_t choiceWord;
    switch (f) {
        case FieldId::b283: choiceWord = choiceBit283 / wordBits; break;
        case FieldId::b409: choiceWord = choiceBit409 / wordBits; break;
        case FieldId::b571: choiceWord = choiceBit571 / wordBits; break;
        default: return -1;
    }
    const Word* x = P->x.data();
    FieldElement t, s;
    fieldInvert(t.data(), f, x);  // 0 for x = 0
    fieldSquare(s.data(), f, t.data());
    fieldMul(s.data(), f, s.data(), curve->b);  // s = b / x^2
    if (fieldTrace(f, s.data()) != 0) return -1;

    const Word choice = (x[choiceWord] & bitMask[wordBits - 1]) != 0 ? 1 : 0;
    pointYFromRatio(P->y.data(), x, s.data(), choice, curve);
    // Off the curve only when x broke the trace-1 precondition.
    CURVEHASH_VERIFY_CHECK(pointOnCurve(P, curve));
    return 0;
}

void pointYFromRatio(Word* y, const Word* x, Word* ratio, Word choice, const CurveParams* curve) {
    const FieldId f = curve->field;
    FieldElement z;
    wordsXor(ratio, ratio, x, curve->wordCount);
    ratio[0] ^= curve->a;  // x + a + b / x^2
    halfTrace(z.data(), f, ratio);
    if ((z[0] & 1) != choice) z[0] ^= 1;
    fieldMul(y, f, z.data(), x);  // y = z x
}

void pointYFromRatioLanes(LaneGroup& y, const LaneGroup& x, LaneGroup& ratio, const Word* choice, std::size_t used,
                          const CurveParams* curve) {
    const FieldId f = curve->field;
    lanesXor(ratio, ratio, x, f);
    // The half-trace is table lookups, one lane at a time.
    LaneGroup z;
    laneClearFrom(z, used, f);
    for (std::size_t lane = 0; lane < used; ++lane) {
        FieldElement beta{}, solution;
        laneStore(beta.data(), f, ratio, lane);
        beta[0] ^= curve->a;  // x + a + b / x^2
        halfTrace(solution.data(), f, beta.data());
        if ((solution[0] & 1) != choice[lane]) solution[0] ^= 1;
        laneLoad(z, lane, f, solution.data());
    }
    lanesMul(&y, f, &z, &x, 1);  // y = z x
}

}  // namespace curvehash
