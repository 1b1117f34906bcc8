// The curve equation, affine and projective, each side built separately.
#include "curve/on_curve.h"

#include "curve/point_words.h"
#include "field/field.h"

namespace curvehash {

bool pointOnCurve(const Point* P, const CurveParams* curve) {
    return isInfinity(P, curve->wordCount) || coordinatesOnCurve(P->x.data(), P->y.data(), curve);
}

bool coordinatesOnCurve(const Word* x, const Word* y, const CurveParams* curve) {
    const std::size_t k = curve->wordCount;
    const FieldId f = curve->field;
    // t cleared first: the multiplication reads only its first k Words,
    // which the compiler cannot see.
    FieldElement left, right, t{};
    wordsXor(t.data(), y, x, k);
    fieldMul(left.data(), f, y, t.data());  // y (y + x)
    fieldSquare(right.data(), f, x);
    copyWords(t.data(), x, k);
    t[0] ^= curve->a;
    fieldMul(right.data(), f, right.data(), t.data());  // x^2 (x + a)
    wordsXor(right.data(), right.data(), curve->b, k);
    return wordsEqual(left.data(), right.data(), k);
}

bool projectiveOnCurve(const ProjectivePoint* P, const CurveParams* curve) {
    const std::size_t k = curve->wordCount;
    const FieldId f = curve->field;
    if (wordsAreZero(P->Z.data(), k)) return true;
    const Word* X = P->X.data();
    const Word* Y = P->Y.data();
    const Word* Z = P->Z.data();
    const Word aMask = Word{0} - (curve->a & 1);
    FieldElement left, right, t, u;
    fieldMul(t.data(), f, X, Z);
    wordsXor(t.data(), t.data(), Y, k);
    fieldMul(left.data(), f, Y, t.data());  // Y (Y + X Z)
    for (std::size_t i = 0; i < k; ++i) t[i] = X[i] ^ (Z[i] & aMask);
    fieldMul(t.data(), f, t.data(), Z);
    fieldSquare(u.data(), f, X);
    fieldMul(t.data(), f, t.data(), u.data());  // X^2 Z (X + a Z)
    fieldSquare(u.data(), f, Z);
    fieldSquare(right.data(), f, u.data());
    fieldMul(right.data(), f, right.data(), curve->b);  // b Z^4
    wordsXor(right.data(), right.data(), t.data(), k);
    return wordsEqual(left.data(), right.data(), k);
}

}  // namespace curvehash
