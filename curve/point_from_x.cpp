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

void pointYFromRatioLanes(LaneGroup* y, const LaneGroup* x, LaneGroup* ratio, const Word* choice, std::size_t count,
                          const CurveParams* curve) {
    if (count == 0) return;
    const FieldId f = curve->field;
    const std::size_t groups = (count + laneCount - 1) / laneCount;
    for (std::size_t g = 0; g < groups; ++g) lanesXor(ratio[g], ratio[g], x[g], f);
    // Unused lanes stay zero, so that their half-trace and product are
    // zero (and free where lanes are multiplied one at a time).
    laneClearFrom(ratio[groups - 1], count - (groups - 1) * laneCount, f);
    // a lies in the lowest Word, so in limb 0, in both widths.
    for (std::size_t e = 0; e < count; ++e) ratio[e / laneCount].limbs[laneLimbIndex(e % laneCount, 0)] ^= curve->a;
    // z, in the place of the ratio x + a + b / x^2 it solves for; then the
    // choice bit picks z or z + 1.
    lanesHalfTrace(ratio, f, ratio, groups);
    for (std::size_t e = 0; e < count; ++e) {
        LaneLimb& low = ratio[e / laneCount].limbs[laneLimbIndex(e % laneCount, 0)];
        low = (low & ~LaneLimb{1}) | choice[e];
    }
    lanesMul(y, f, ratio, x, groups);  // y = z x
}

}  // namespace curvehash
