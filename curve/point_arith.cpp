// Affine doubling and addition on y^2 + xy = x^3 + a x^2 + b.
//
// Every intermediate value lives in a local FieldElement, and `out` is
// written only after the last read of an input, so `out` may be P, Q or
// both. Each finite doubling or addition of points with different x costs one
// field inversion.
#include "curve/curve.h"
#include "curve/on_curve.h"
#include "curve/point_words.h"
#include "field/field.h"
#include "field/verify.h"

namespace curvehash {

void pointDouble(Point* out, const Point* P, const CurveParams* curve) {
    CURVEHASH_VERIFY_CHECK(pointOnCurve(P, curve));
    const std::size_t k = curve->wordCount;
    const FieldId f = curve->field;
    const Word* x = P->x.data();
    // The point at infinity and the finite point with x = 0 (its own
    // negative) both double to the point at infinity.
    if (wordsAreZero(x, k)) {
        setInfinity(out, k);
        return;
    }
    FieldElement t, s, x3;
    fieldInvert(t.data(), f, x);
    fieldMul(t.data(), f, t.data(), P->y.data());
    wordsXor(t.data(), t.data(), x, k);  // t = lambda = x + y / x
    fieldSquare(s.data(), f, t.data());
    t[0] ^= curve->a;  // t = lambda + a serves both coordinates
    wordsXor(x3.data(), s.data(), t.data(), k);
    fieldSquare(s.data(), f, x);
    fieldMul(t.data(), f, t.data(), x3.data());
    wordsXor(out->y.data(), s.data(), t.data(), k);  // x^2 + (lambda + a) x3
    copyWords(out->x.data(), x3.data(), k);
}

void pointAdd(Point* out, const Point* P, const Point* Q, const CurveParams* curve) {
    CURVEHASH_VERIFY_CHECK(pointOnCurve(P, curve) && pointOnCurve(Q, curve));
    const std::size_t k = curve->wordCount;
    const FieldId f = curve->field;
    if (isInfinity(P, k)) {
        copyPoint(out, Q, k);
        return;
    }
    if (isInfinity(Q, k)) {
        copyPoint(out, P, k);
        return;
    }
    const Word* x1 = P->x.data();
    const Word* y1 = P->y.data();
    const Word* x2 = Q->x.data();
    const Word* y2 = Q->y.data();
    // Two distinct curve points with one x are negatives of each other.
    if (wordsEqual(x1, x2, k)) {
        if (wordsEqual(y1, y2, k)) {
            pointDouble(out, P, curve);
        } else {
            setInfinity(out, k);
        }
        return;
    }
    FieldElement t, lambda, x3;
    wordsXor(t.data(), x1, x2, k);
    fieldInvert(lambda.data(), f, t.data());
    wordsXor(t.data(), y1, y2, k);
    fieldMul(lambda.data(), f, lambda.data(), t.data());  // (y1 + y2) / (x1 + x2)
    fieldSquare(t.data(), f, lambda.data());
    for (std::size_t i = 0; i < k; ++i) x3[i] = t[i] ^ lambda[i] ^ x1[i] ^ x2[i];
    x3[0] ^= curve->a;
    wordsXor(t.data(), x3.data(), x1, k);
    fieldMul(t.data(), f, t.data(), lambda.data());
    for (std::size_t i = 0; i < k; ++i) t[i] ^= x3[i] ^ y1[i];  // t = y3
    copyWords(out->x.data(), x3.data(), k);
    copyWords(out->y.data(), t.data(), k);
}

}  // namespace curvehash
