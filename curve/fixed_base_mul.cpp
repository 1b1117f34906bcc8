// k * G from the signed-window tables (window_tables.h): k is read in 8-bit
// windows from the least significant end, each recoded into a digit d in
// -127..128 (a window above 128 becomes window - 256 and carries 1 into the
// next), so that k = sum d_j 2^(8j) and one table entry, or its negative,
// per non-zero digit sums to k G.
//
// The sum runs in lambda coordinates: a point is (x, lambda) with
// lambda = x + y / x, and the accumulator (X, L, Z) stands for x = X / Z,
// lambda = L / Z. Adding an affine (x2, lambda2) to it costs 8M + 3S against
// 8M + 5S for the López–Dahab mixed addition, and negating a table entry is
// lambda + 1. Every entry and every partial sum lies in the subgroup of odd
// order n, so none has x = 0, where lambda would not exist. The sum leaves in
// López–Dahab coordinates, (X, X (L + X), Z).

#include "curve/curve.h"
#include "curve/point_words.h"
#include "curve/projective.h"
#include "curve/window_tables.h"
#include "field/field.h"
#include "field/verify.h"

namespace curvehash {

namespace {

constexpr std::size_t windowsPerWord = wordBits / windowBits;
constexpr Word windowMask = (Word{1} << windowBits) - 1;

struct LambdaPoint {
    FieldElement X;
    FieldElement L;
    FieldElement Z;  // 0: the point at infinity
};

// R <- 2 (x2, lambda2), by the López–Dahab doubling: the rare case of an
// entry equal to the sum so far.
template <std::size_t k>
void doubleIntoLambda(LambdaPoint* R, const Word* x2, const Word* lambda2, const CurveParams* curve) {
    const FieldId f = curve->field;
    ProjectivePoint Q;
    copyWords(Q.X.data(), x2, k);
    wordsXor(Q.Y.data(), lambda2, x2, k);
    fieldMul(Q.Y.data(), f, Q.Y.data(), x2);  // y = x (lambda + x)
    clearWords(Q.Z.data(), k);
    Q.Z[0] = 1;
    projectiveDouble(&Q, &Q, curve);
    // (X, Y, Z) -> (X^2, X^2 + Y, X Z): x = X / Z, lambda = x + Y / (X Z).
    fieldMul(R->Z.data(), f, Q.X.data(), Q.Z.data());
    fieldSquare(R->X.data(), f, Q.X.data());
    wordsXor(R->L.data(), R->X.data(), Q.Y.data(), k);
}

// R <- R + (x2, lambda2). With t = x2 Z, A = L + lambda2 Z and
// B = (X + t)^2: Z3 = A B Z, X3 = t X A^2, L3 = (t A + B)^2 + (L + Z) A B.
// B = 0 means equal x: a doubling when A = 0 too, infinity otherwise.
template <std::size_t k>
void addLambdaAffine(LambdaPoint* R, const Word* x2, const Word* lambda2, const CurveParams* curve) {
    const FieldId f = curve->field;
    if (wordsAreZero(R->Z.data(), k)) {
        copyWords(R->X.data(), x2, k);
        copyWords(R->L.data(), lambda2, k);
        clearWords(R->Z.data(), k);
        R->Z[0] = 1;
        return;
    }
    FieldElement t, A, B, u, v;
    fieldMul(t.data(), f, x2, R->Z.data());
    fieldMul(A.data(), f, lambda2, R->Z.data());
    wordsXor(A.data(), A.data(), R->L.data(), k);
    wordsXor(B.data(), R->X.data(), t.data(), k);
    fieldSquare(B.data(), f, B.data());
    if (wordsAreZero(B.data(), k)) {
        if (wordsAreZero(A.data(), k)) {
            doubleIntoLambda<k>(R, x2, lambda2, curve);
        } else {
            clearWords(R->Z.data(), k);
        }
        return;
    }
    fieldMul(u.data(), f, A.data(), B.data());  // u = A B
    wordsXor(R->L.data(), R->L.data(), R->Z.data(), k);
    fieldMul(R->L.data(), f, R->L.data(), u.data());  // (L + Z) A B
    fieldMul(R->Z.data(), f, u.data(), R->Z.data());
    fieldMul(v.data(), f, t.data(), A.data());
    wordsXor(v.data(), v.data(), B.data(), k);
    fieldSquare(v.data(), f, v.data());
    wordsXor(R->L.data(), R->L.data(), v.data(), k);
    fieldMul(t.data(), f, t.data(), R->X.data());
    fieldSquare(A.data(), f, A.data());
    fieldMul(R->X.data(), f, t.data(), A.data());
}

template <std::size_t k>
void sumWindows(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar, const CurveParams* curve) {
    const auto scalarBits = static_cast<std::size_t>(bitLength(scalar, scalarWords));
    const std::size_t windows = (scalarBits + windowBits - 1) / windowBits;
    // Below the limit the top window holds less than 16 and cannot carry.
    CURVEHASH_VERIFY_CHECK(scalarBits + 4 <= windowBits * curve->windowCount);

    // The scalar may lie in `out`: it is read only while R is built.
    LambdaPoint R;
    clearWords(R.Z.data(), k);
    FieldElement negativeLambda;
    Word carry = 0;
    for (std::size_t j = 0; j < windows || carry != 0; ++j) {
        Word window = carry;
        if (j < windows) window += (scalar[j / windowsPerWord] >> (windowBits * (j % windowsPerWord))) & windowMask;
        carry = window > windowDigits ? 1 : 0;
        const Word magnitude = carry != 0 ? (Word{1} << windowBits) - window : window;
        if (magnitude == 0) continue;
        const Word* x = curve->windowTable + (j * windowDigits + (magnitude - 1)) * 2 * k;
        const Word* lambda = x + k;
        if (carry != 0) {  // the digit is -magnitude: -(x, lambda) = (x, lambda + 1)
            copyWords(negativeLambda.data(), lambda, k);
            negativeLambda[0] ^= 1;
            lambda = negativeLambda.data();
        }
        addLambdaAffine<k>(&R, x, lambda, curve);
    }
    if (wordsAreZero(R.Z.data(), k)) {
        projectiveSetInfinity(out, curve);
        return;
    }
    wordsXor(R.L.data(), R.L.data(), R.X.data(), k);
    fieldMul(out->Y.data(), curve->field, R.X.data(), R.L.data());
    copyWords(out->X.data(), R.X.data(), k);
    copyWords(out->Z.data(), R.Z.data(), k);
}

}  // namespace

void fixedBaseMulProjective(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                            const CurveParams* curve) {
    withWordCount(curve, [&](auto k) { sumWindows<k>(out, scalarWords, scalar, curve); });
}

void fixedBaseMul(Point* out, std::size_t scalarWords, const Word* scalar, const CurveParams* curve) {
    ProjectivePoint R;
    fixedBaseMulProjective(&R, scalarWords, scalar, curve);
    projectiveToAffine(out, &R, curve);
}

}  // namespace curvehash
