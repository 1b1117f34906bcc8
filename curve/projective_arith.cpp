// The group law in López–Dahab coordinates (x = X / Z, y = Y / Z^2) on
// y^2 + xy = x^3 + a x^2 + b, a being 0 or 1.
//
// Each formula is the affine one with its denominators cleared. For the sum
// of P = (X1, Y1, Z1) and Q, with x1 + x2 = B / (Z1 Z2) and y1 + y2 =
// A / (Z1 Z2)^2, the slope is A / C with C = Z1 Z2 B, and Z3 = C^2 makes
// both result coordinates polynomial. B = 0 means x1 = x2: then A = 0 means
// P = Q and the sum is a doubling, otherwise Q = -P and C = 0 makes Z3 = 0,
// the point at infinity, with no further test. Doubling needs no test at
// all: Z3 = X1^2 Z1^2 is 0 both for infinity and for the point with x = 0.
//
// Results are built in locals and copied out last, so `out` may be any input.
#include "curve/on_curve.h"
#include "curve/point_words.h"
#include "curve/projective.h"
#include "field/field.h"
#include "field/verify.h"

namespace curvehash {

namespace {

// The formulas below are templates on the word count, so that every loop
// over the Words of an element (additions, copies, zero tests) has a fixed
// length; only the products and squares go through the field's routines.

// out <- a * value for the curve coefficient a, 0 or 1.
inline void mulByA(Word* out, const Word* value, Word a, std::size_t k) {
    const Word mask = Word{0} - (a & 1);
    for (std::size_t i = 0; i < k; ++i) out[i] = value[i] & mask;
}

inline void copyProjective(ProjectivePoint* out, const FieldElement& X, const FieldElement& Y, const FieldElement& Z,
                           std::size_t k) {
    copyWords(out->X.data(), X.data(), k);
    copyWords(out->Y.data(), Y.data(), k);
    copyWords(out->Z.data(), Z.data(), k);
}

// out <- (x, y, 1).
inline void liftAffine(ProjectivePoint* out, const Word* x, const Word* y, std::size_t k) {
    copyWords(out->X.data(), x, k);
    copyWords(out->Y.data(), y, k);
    clearWords(out->Z.data(), k);
    out->Z[0] = 1;
}

// Z3 = X1^2 Z1^2, X3 = X1^4 + b Z1^4, Y3 = b Z1^4 Z3 + X3 (a Z3 + Y1^2 + b Z1^4).
template <std::size_t k>
void doubleInWords(ProjectivePoint* out, const ProjectivePoint* P, const CurveParams* curve) {
    const FieldId f = curve->field;
    FieldElement xx, zz, X3, Y3, Z3, t;
    fieldSquare(xx.data(), f, P->X.data());
    fieldSquare(zz.data(), f, P->Z.data());
    fieldMul(Z3.data(), f, xx.data(), zz.data());
    fieldSquare(zz.data(), f, zz.data());
    fieldMul(zz.data(), f, zz.data(), curve->b);  // zz = b Z1^4
    fieldSquare(X3.data(), f, xx.data());
    wordsXor(X3.data(), X3.data(), zz.data(), k);
    fieldSquare(t.data(), f, P->Y.data());
    wordsXor(t.data(), t.data(), zz.data(), k);
    mulByA(xx.data(), Z3.data(), curve->a, k);
    wordsXor(t.data(), t.data(), xx.data(), k);
    fieldMul(t.data(), f, t.data(), X3.data());
    fieldMul(Y3.data(), f, zz.data(), Z3.data());
    wordsXor(Y3.data(), Y3.data(), t.data(), k);
    copyProjective(out, X3, Y3, Z3, k);
}

// The terms that the mixed and the full addition share, from A, B and C:
// Z3 = C^2, X3 = A^2 + C (A + B^2 + a C), and A becomes A C + Z3. B is
// overwritten, t is scratch.
template <std::size_t k>
void additionTerms(FieldElement* X3, FieldElement* Z3, FieldElement* A, FieldElement* B, const FieldElement& C,
                   FieldElement* t, const CurveParams* curve) {
    const FieldId f = curve->field;
    fieldSquare(Z3->data(), f, C.data());
    fieldSquare(B->data(), f, B->data());
    wordsXor(B->data(), B->data(), A->data(), k);
    mulByA(t->data(), C.data(), curve->a, k);
    wordsXor(B->data(), B->data(), t->data(), k);  // B = A + B^2 + a C
    fieldMul(B->data(), f, B->data(), C.data());
    fieldSquare(X3->data(), f, A->data());
    wordsXor(X3->data(), X3->data(), B->data(), k);
    fieldMul(A->data(), f, A->data(), C.data());
    wordsXor(A->data(), A->data(), Z3->data(), k);  // A = A C + Z3
}

// A = Y1 + y2 Z1^2, B = X1 + x2 Z1, C = Z1 B, Z3 = C^2,
// X3 = A^2 + C (A + B^2 + a C), Y3 = (A C + Z3)(X3 + x2 Z3) + (x2 + y2) Z3^2.
template <std::size_t k>
void addAffineInWords(ProjectivePoint* out, const ProjectivePoint* P, const Word* x2, const Word* y2,
                      const CurveParams* curve) {
    const FieldId f = curve->field;
    if (wordsAreZero(P->Z.data(), k)) {
        liftAffine(out, x2, y2, k);
        return;
    }
    FieldElement A, B, C, X3, Y3, Z3, t;
    fieldSquare(t.data(), f, P->Z.data());
    fieldMul(A.data(), f, y2, t.data());
    wordsXor(A.data(), A.data(), P->Y.data(), k);
    fieldMul(B.data(), f, x2, P->Z.data());
    wordsXor(B.data(), B.data(), P->X.data(), k);
    if (wordsAreZero(B.data(), k) && wordsAreZero(A.data(), k)) {
        ProjectivePoint Q;
        liftAffine(&Q, x2, y2, k);
        doubleInWords<k>(out, &Q, curve);
        return;
    }
    fieldMul(C.data(), f, P->Z.data(), B.data());
    additionTerms<k>(&X3, &Z3, &A, &B, C, &t, curve);
    fieldMul(t.data(), f, x2, Z3.data());
    wordsXor(t.data(), t.data(), X3.data(), k);
    fieldMul(Y3.data(), f, A.data(), t.data());
    wordsXor(t.data(), x2, y2, k);
    fieldSquare(C.data(), f, Z3.data());
    fieldMul(t.data(), f, t.data(), C.data());
    wordsXor(Y3.data(), Y3.data(), t.data(), k);
    copyProjective(out, X3, Y3, Z3, k);
}

// With G = Z2 B and C = Z1 G: A = Y1 Z2^2 + Y2 Z1^2, B = X1 Z2 + X2 Z1,
// Z3 = C^2, X3 = A^2 + C (A + B^2 + a C),
// Y3 = (A C + Z3)(X3 + X1 Z1 G^2) + (X1 Z1 + Y1) Z1^2 G^4.
template <std::size_t k>
void addInWords(ProjectivePoint* out, const ProjectivePoint* P, const ProjectivePoint* Q, const CurveParams* curve) {
    const FieldId f = curve->field;
    if (wordsAreZero(P->Z.data(), k)) {
        copyProjective(out, Q->X, Q->Y, Q->Z, k);
        return;
    }
    if (wordsAreZero(Q->Z.data(), k)) {
        copyProjective(out, P->X, P->Y, P->Z, k);
        return;
    }
    FieldElement z1z1, z2z2, A, B, C, G, X3, Y3, Z3, t, u;
    fieldSquare(z1z1.data(), f, P->Z.data());
    fieldSquare(z2z2.data(), f, Q->Z.data());
    fieldMul(A.data(), f, P->Y.data(), z2z2.data());
    fieldMul(t.data(), f, Q->Y.data(), z1z1.data());
    wordsXor(A.data(), A.data(), t.data(), k);
    fieldMul(B.data(), f, P->X.data(), Q->Z.data());
    fieldMul(t.data(), f, Q->X.data(), P->Z.data());
    wordsXor(B.data(), B.data(), t.data(), k);
    if (wordsAreZero(B.data(), k) && wordsAreZero(A.data(), k)) {
        doubleInWords<k>(out, P, curve);
        return;
    }
    fieldMul(G.data(), f, Q->Z.data(), B.data());
    fieldMul(C.data(), f, P->Z.data(), G.data());
    additionTerms<k>(&X3, &Z3, &A, &B, C, &t, curve);
    fieldSquare(G.data(), f, G.data());           // G = G^2
    fieldMul(u.data(), f, P->X.data(), P->Z.data());  // u = X1 Z1
    fieldMul(t.data(), f, u.data(), G.data());
    wordsXor(t.data(), t.data(), X3.data(), k);
    fieldMul(Y3.data(), f, A.data(), t.data());
    wordsXor(u.data(), u.data(), P->Y.data(), k);  // u = X1 Z1 + Y1
    fieldSquare(G.data(), f, G.data());             // G = G^4
    fieldMul(G.data(), f, G.data(), z1z1.data());
    fieldMul(u.data(), f, u.data(), G.data());
    wordsXor(Y3.data(), Y3.data(), u.data(), k);
    copyProjective(out, X3, Y3, Z3, k);
}

}  // namespace

void projectiveSetInfinity(ProjectivePoint* out, const CurveParams* curve) {
    const std::size_t k = curve->wordCount;
    clearWords(out->X.data(), k);
    clearWords(out->Y.data(), k);
    clearWords(out->Z.data(), k);
    out->X[0] = 1;
}

bool projectiveIsInfinity(const ProjectivePoint* P, const CurveParams* curve) {
    return wordsAreZero(P->Z.data(), curve->wordCount);
}

void projectiveFromAffine(ProjectivePoint* out, const Point* P, const CurveParams* curve) {
    CURVEHASH_VERIFY_CHECK(pointOnCurve(P, curve));
    const std::size_t k = curve->wordCount;
    if (isInfinity(P, k)) {
        projectiveSetInfinity(out, curve);
        return;
    }
    FieldElement x, y;
    copyWords(x.data(), P->x.data(), k);
    copyWords(y.data(), P->y.data(), k);
    liftAffine(out, x.data(), y.data(), k);
}

void projectiveToAffine(Point* out, const ProjectivePoint* P, const CurveParams* curve) {
    CURVEHASH_VERIFY_CHECK(projectiveOnCurve(P, curve));
    const std::size_t k = curve->wordCount;
    const FieldId f = curve->field;
    if (projectiveIsInfinity(P, curve)) {
        setInfinity(out, k);
        return;
    }
    FieldElement inverse, x, y;
    fieldInvert(inverse.data(), f, P->Z.data());
    fieldMul(x.data(), f, P->X.data(), inverse.data());
    fieldSquare(inverse.data(), f, inverse.data());
    fieldMul(y.data(), f, P->Y.data(), inverse.data());
    copyWords(out->x.data(), x.data(), k);
    copyWords(out->y.data(), y.data(), k);
}

bool projectiveToLambdaAffine(LambdaAffinePoint* out, const ProjectivePoint* P, const CurveParams* curve) {
    const std::size_t k = curve->wordCount;
    const FieldId f = curve->field;
    CURVEHASH_VERIFY_CHECK(projectiveOnCurve(P, curve));
    // With u = 1 / (X Z): x = X / Z = X^2 u and y / x = Y / (X Z) = Y u.
    FieldElement u, xx, x, lambda;
    fieldMul(u.data(), f, P->X.data(), P->Z.data());
    if (wordsAreZero(u.data(), k)) return false;
    fieldInvert(u.data(), f, u.data());
    fieldSquare(xx.data(), f, P->X.data());
    fieldMul(x.data(), f, xx.data(), u.data());
    wordsXor(xx.data(), xx.data(), P->Y.data(), k);
    fieldMul(lambda.data(), f, xx.data(), u.data());
    copyWords(out->x.data(), x.data(), k);
    copyWords(out->lambda.data(), lambda.data(), k);
    return true;
}

void projectiveDouble(ProjectivePoint* out, const ProjectivePoint* P, const CurveParams* curve) {
    CURVEHASH_VERIFY_CHECK(projectiveOnCurve(P, curve));
    withWordCount(curve, [&](auto k) { doubleInWords<k>(out, P, curve); });
}

void projectiveAddAffine(ProjectivePoint* out, const ProjectivePoint* P, const Point* Q, const CurveParams* curve) {
    const std::size_t k = curve->wordCount;
    CURVEHASH_VERIFY_CHECK(projectiveOnCurve(P, curve) && pointOnCurve(Q, curve));
    if (isInfinity(Q, k)) {
        copyProjective(out, P->X, P->Y, P->Z, k);
        return;
    }
    withWordCount(curve, [&](auto words) { addAffineInWords<words>(out, P, Q->x.data(), Q->y.data(), curve); });
}

void projectiveAdd(ProjectivePoint* out, const ProjectivePoint* P, const ProjectivePoint* Q,
                   const CurveParams* curve) {
    CURVEHASH_VERIFY_CHECK(projectiveOnCurve(P, curve) && projectiveOnCurve(Q, curve));
    withWordCount(curve, [&](auto k) { addInWords<k>(out, P, Q, curve); });
}

}  // namespace curvehash
