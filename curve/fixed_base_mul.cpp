// k * G from the signed-window tables (window_tables.h): k is read in the
// curve's windows from the least significant end, window j of w bits at bit
// o_j recoded into a digit d_j in -(2^(w-1) - 1) .. 2^(w-1) (a window above
// 2^(w-1) becomes window - 2^w and carries 1 into the next), so that
// k = sum d_j 2^(o_j) and one table entry, or its negative, per non-zero
// digit sums to k G. The hash adds one more point S to k G; it goes in as
// one more entry after the last window, in the free place of the last step.
//
// The sum runs in lambda coordinates: a point is (x, lambda) with
// lambda = x + y / x, and the accumulator (X, L, Z) stands for x = X / Z,
// lambda = L / Z. Adding an affine (x2, lambda2) to it costs 8M + 3S against
// 8M + 5S for the López–Dahab mixed addition, and negating a table entry is
// lambda + 1. Every entry and every partial sum lies in the subgroup of odd
// order n, so none has x = 0, where lambda would not exist. S need not: the
// sum that takes it may be the point of order 2, (0, sqrt b), which shows
// as L + lambda2 Z = 0 with x1 != x2; that rare case is summed again without
// S, which is then added in López–Dahab coordinates. The sum leaves in
// López–Dahab coordinates, (X, X (L + X), Z).
//
// The windows go round-robin into independent accumulators (FixedBaseChains
// in projective.h), which are added into step by step together: one chain
// of dependent additions leaves the multiplier waiting on each product, and
// four accumulators in the lanes of one group take one lane multiplication
// per step where the path multiplies several lanes per instruction. The
// accumulators are joined by projective additions at the end (for the
// hash's x only, the lanes pairwise in lanes first, and the last join
// without y), and the sum is the same point however it was split.

#include <algorithm>

#include "curve/curve.h"
#include "curve/point_words.h"
#include "curve/projective.h"
#include "curve/window_tables.h"
#include "field/field.h"
#include "field/field_lanes.h"
#include "field/field_path.h"
#include "field/verify.h"

namespace curvehash {

namespace {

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

// R <- (x2, lambda2), with Z = 1.
template <std::size_t k>
void setLambdaAffine(LambdaPoint* R, const Word* x2, const Word* lambda2) {
    copyWords(R->X.data(), x2, k);
    copyWords(R->L.data(), lambda2, k);
    clearWords(R->Z.data(), k);
    R->Z[0] = 1;
}

// The next window's entry for one accumulator: nullptr for a zero digit.
struct WindowEntry {
    const Word* x = nullptr;
    const Word* lambda = nullptr;
};

// R[a] <- R[a] + entry[a] for every accumulator a, step by step, so that
// the field operations of independent accumulators stand next to each other
// and overlap. With t = x2 Z, A = L + lambda2 Z and B = (X + t)^2:
// Z3 = A B Z, X3 = t X A^2, L3 = (t A + B)^2 + (L + Z) A B. B = 0 means
// equal x: a doubling when A = 0 too, infinity otherwise; an accumulator in
// such a case, or at infinity, leaves the common steps. A = 0 with B != 0
// means a sum of order 2 (only with S): the result is then false and R
// without meaning.
template <std::size_t k, std::size_t n>
bool addLambdaAffine(LambdaPoint (&R)[n], const WindowEntry* entry, const CurveParams* curve) {
    const FieldId f = curve->field;
    bool active[n];
    FieldElement t[n], A[n], B[n], u[n], v[n];
    for (std::size_t a = 0; a < n; ++a) {
        active[a] = entry[a].x != nullptr && !wordsAreZero(R[a].Z.data(), k);
        if (entry[a].x != nullptr && !active[a]) setLambdaAffine<k>(&R[a], entry[a].x, entry[a].lambda);
    }
    for (std::size_t a = 0; a < n; ++a)
        if (active[a]) fieldMul(t[a].data(), f, entry[a].x, R[a].Z.data());
    for (std::size_t a = 0; a < n; ++a)
        if (active[a]) fieldMul(A[a].data(), f, entry[a].lambda, R[a].Z.data());
    for (std::size_t a = 0; a < n; ++a) {
        if (!active[a]) continue;
        wordsXor(A[a].data(), A[a].data(), R[a].L.data(), k);
        wordsXor(B[a].data(), R[a].X.data(), t[a].data(), k);
        fieldSquare(B[a].data(), f, B[a].data());
    }
    bool representable = true;
    for (std::size_t a = 0; a < n; ++a) {
        if (!active[a]) continue;
        const bool equalLambda = wordsAreZero(A[a].data(), k);
        if (wordsAreZero(B[a].data(), k)) {
            active[a] = false;
            if (equalLambda) {
                doubleIntoLambda<k>(&R[a], entry[a].x, entry[a].lambda, curve);
            } else {
                clearWords(R[a].Z.data(), k);
            }
        } else if (equalLambda) {
            representable = false;
        }
    }
    for (std::size_t a = 0; a < n; ++a)
        if (active[a]) fieldMul(u[a].data(), f, A[a].data(), B[a].data());
    for (std::size_t a = 0; a < n; ++a) {
        if (!active[a]) continue;
        wordsXor(R[a].L.data(), R[a].L.data(), R[a].Z.data(), k);
        fieldMul(R[a].L.data(), f, R[a].L.data(), u[a].data());
    }
    for (std::size_t a = 0; a < n; ++a)
        if (active[a]) fieldMul(R[a].Z.data(), f, u[a].data(), R[a].Z.data());
    for (std::size_t a = 0; a < n; ++a) {
        if (!active[a]) continue;
        fieldMul(v[a].data(), f, t[a].data(), A[a].data());
        wordsXor(v[a].data(), v[a].data(), B[a].data(), k);
    }
    for (std::size_t a = 0; a < n; ++a) {
        if (!active[a]) continue;
        fieldSquare(v[a].data(), f, v[a].data());
        wordsXor(R[a].L.data(), R[a].L.data(), v[a].data(), k);
    }
    for (std::size_t a = 0; a < n; ++a)
        if (active[a]) fieldMul(t[a].data(), f, t[a].data(), R[a].X.data());
    for (std::size_t a = 0; a < n; ++a)
        if (active[a]) fieldSquare(A[a].data(), f, A[a].data());
    for (std::size_t a = 0; a < n; ++a)
        if (active[a]) fieldMul(R[a].X.data(), f, t[a].data(), A[a].data());
    return representable;
}

// The accumulator in López–Dahab coordinates, (X, X (L + X), Z).
template <std::size_t k>
void lambdaToProjective(ProjectivePoint* out, LambdaPoint* R, const CurveParams* curve) {
    if (wordsAreZero(R->Z.data(), k)) {
        projectiveSetInfinity(out, curve);
        return;
    }
    wordsXor(R->L.data(), R->L.data(), R->X.data(), k);
    fieldMul(out->Y.data(), curve->field, R->X.data(), R->L.data());
    copyWords(out->X.data(), R->X.data(), k);
    copyWords(out->Z.data(), R->Z.data(), k);
}

// Bits offset .. offset + width - 1 of the scalar (zero above its Words);
// width is at most 12, so the bits lie in at most two Words.
inline Word scalarBits(const Word* scalar, std::size_t scalarWords, std::size_t offset, unsigned width) {
    const std::size_t word = offset / wordBits;
    const unsigned shift = static_cast<unsigned>(offset % wordBits);
    Word bits = word < scalarWords ? scalar[word] >> shift : 0;
    if (shift + width > wordBits && word + 1 < scalarWords) bits |= scalar[word + 1] << (wordBits - shift);
    return bits & ((Word{1} << width) - 1);
}

// Windows that hold the scalar's bits: those starting below its bit length.
inline std::size_t scalarWindows(std::size_t scalarWords, const Word* scalar, const CurveParams* curve) {
    const auto bits = static_cast<std::size_t>(bitLength(scalar, scalarWords));
    const WindowLayout& layout = windowLayoutOf(curve->field);
    // Below the limit the tail digit stays far below its top and cannot carry.
    CURVEHASH_VERIFY_CHECK(bits <= acceptedScalarBits(curve->field));
    std::size_t windows = 0;
    while (windows < layout.windowCount() && layout.offset(windows) < bits) ++windows;
    return windows;
}

// Entries a sum can take: every window (the carry into the tail included)
// and the addend.
constexpr std::size_t maxEntries = std::max({windowCount283, windowCount409, windowCount571}) + 1;

// The windows of a scalar, recoded, as table entries in window order (a
// zero digit as an empty entry), then the addend if there is one, and empty
// entries up to a whole step of any split. All are read first, and their
// table lines are fetched ahead, so that the sum's steps do not wait on
// table reads: the tables are larger than a core's cache.
template <std::size_t k>
class WindowEntries {
public:
    WindowEntries(const Word* scalar, std::size_t scalarWords, const LambdaAffinePoint* addend,
                  const CurveParams* curve) {
        const WindowLayout& layout = windowLayoutOf(curve->field);
        const std::size_t windows = scalarWindows(scalarWords, scalar, curve);
        Word carry = 0;
        std::size_t j = 0;
        std::size_t first = 0;  // layout.first(j)
        for (; j < windows || carry != 0; first += layout.digits(j), ++j) {
            const unsigned width = layout.width(j);
            Word window = carry;
            if (j < windows) window += scalarBits(scalar, scalarWords, layout.offset(j), width);
            carry = window > (Word{1} << (width - 1)) ? 1 : 0;
            const Word magnitude = carry != 0 ? (Word{1} << width) - window : window;
            if (magnitude == 0) continue;
            WindowEntry& entry = entries_[j];
            entry.x = curve->windowTable + (first + (magnitude - 1)) * 2 * k;
            entry.lambda = entry.x + k;
            __builtin_prefetch(entry.x);
            __builtin_prefetch(entry.x + 2 * k - 1);
            if (carry != 0) {  // the digit is -magnitude: -(x, lambda) = (x, lambda + 1)
                copyWords(negativeLambda_[j].data(), entry.lambda, k);
                negativeLambda_[j][0] ^= 1;
                entry.lambda = negativeLambda_[j].data();
            }
        }
        if (addend != nullptr) entries_[j++] = WindowEntry{addend->x.data(), addend->lambda.data()};
        count_ = j;
    }

    std::size_t count() const { return count_; }
    // Entries first .. first + laneCount - 1 (empty past the count).
    const WindowEntry* from(std::size_t first) const { return &entries_[first]; }

private:
    WindowEntry entries_[maxEntries + laneCount] = {};
    FieldElement negativeLambda_[maxEntries];
    std::size_t count_ = 0;
};

// out <- R[0] + ... + R[n - 1].
template <std::size_t k, std::size_t n>
void joinAccumulators(ProjectivePoint* out, LambdaPoint (&R)[n], const CurveParams* curve) {
    lambdaToProjective<k>(out, &R[0], curve);
    for (std::size_t a = 1; a < n; ++a) {
        ProjectivePoint P;
        lambdaToProjective<k>(&P, &R[a], curve);
        projectiveAdd(out, out, &P, curve);
    }
}

// x <- the affine x of P (0 for the point at infinity).
template <std::size_t k>
void affineX(Word* x, const ProjectivePoint& P, const CurveParams* curve) {
    if (wordsAreZero(P.Z.data(), k)) {
        clearWords(x, k);
        return;
    }
    FieldElement inverse;
    fieldInvert(inverse.data(), curve->field, P.Z.data());
    fieldMul(x, curve->field, P.X.data(), inverse.data());
}

// x <- the affine x of P + Q: the López–Dahab sum of projectiveAdd up to
// X3 and Z3 = C^2, whose Y3 is not needed, with A = Y1 Z2^2 + Y2 Z1^2,
// B = X1 Z2 + X2 Z1, C = Z1 Z2 B, X3 = A^2 + C (A + B^2 + a C); then
// x = X3 / C^2 by one inversion of C. A = B = 0 is the doubling P + P.
template <std::size_t k>
void affineXOfSum(Word* x, const ProjectivePoint& P, const ProjectivePoint& Q, const CurveParams* curve) {
    const FieldId f = curve->field;
    if (wordsAreZero(P.Z.data(), k)) return affineX<k>(x, Q, curve);
    if (wordsAreZero(Q.Z.data(), k)) return affineX<k>(x, P, curve);
    FieldElement z1z1, z2z2, A, B, C, t;
    fieldSquare(z1z1.data(), f, P.Z.data());
    fieldSquare(z2z2.data(), f, Q.Z.data());
    fieldMul(A.data(), f, P.Y.data(), z2z2.data());
    fieldMul(t.data(), f, Q.Y.data(), z1z1.data());
    wordsXor(A.data(), A.data(), t.data(), k);
    fieldMul(B.data(), f, P.X.data(), Q.Z.data());
    fieldMul(t.data(), f, Q.X.data(), P.Z.data());
    wordsXor(B.data(), B.data(), t.data(), k);
    if (wordsAreZero(B.data(), k) && wordsAreZero(A.data(), k)) {
        ProjectivePoint D;
        projectiveDouble(&D, &P, curve);
        return affineX<k>(x, D, curve);
    }
    fieldMul(C.data(), f, P.Z.data(), Q.Z.data());
    fieldMul(C.data(), f, C.data(), B.data());
    if (wordsAreZero(C.data(), k)) {  // Q = -P
        clearWords(x, k);
        return;
    }
    fieldSquare(B.data(), f, B.data());
    wordsXor(B.data(), B.data(), A.data(), k);
    if ((curve->a & 1) != 0) wordsXor(B.data(), B.data(), C.data(), k);
    fieldMul(B.data(), f, B.data(), C.data());
    fieldSquare(A.data(), f, A.data());
    wordsXor(A.data(), A.data(), B.data(), k);  // X3
    fieldInvert(C.data(), f, C.data());
    fieldSquare(C.data(), f, C.data());
    fieldMul(x, f, A.data(), C.data());
}

// x <- the affine x of R[0] + ... + R[n - 1], n = 1 or 2.
template <std::size_t k, std::size_t n>
void joinAccumulatorsToX(Word* x, LambdaPoint (&R)[n], const CurveParams* curve) {
    static_assert(n == 1 || n == 2);
    ProjectivePoint P[n];
    for (std::size_t a = 0; a < n; ++a) lambdaToProjective<k>(&P[a], &R[a], curve);
    if constexpr (n == 1) {
        affineX<k>(x, P[0], curve);
    } else {
        affineXOfSum<k>(x, P[0], P[1], curve);
    }
}

// Window j goes to accumulator j mod n, the addend after the last window;
// the n sums are joined at the end, into `out`, or else only the affine x
// of their sum into `x`. False when a sum met the order-2 case (the result
// is then without meaning).
template <std::size_t k, std::size_t n>
bool sumWindows(ProjectivePoint* out, Word* x, std::size_t scalarWords, const Word* scalar,
                const LambdaAffinePoint* addend, const CurveParams* curve) {
    // The scalar may lie in `out`: it is read only while the accumulators
    // are built.
    LambdaPoint R[n];
    for (LambdaPoint& r : R) clearWords(r.Z.data(), k);
    const WindowEntries<k> entries(scalar, scalarWords, addend, curve);
    bool representable = true;
    for (std::size_t first = 0; first < entries.count(); first += n)
        representable = addLambdaAffine<k, n>(R, entries.from(first), curve) && representable;
    if (out != nullptr) {
        joinAccumulators<k, n>(out, R, curve);
    } else if constexpr (n <= 2) {
        joinAccumulatorsToX<k, n>(x, R, curve);
    }
    return representable;
}

// The accumulators of the lane sum: lane a of X, L and Z is accumulator a.
struct LambdaLanes {
    LaneGroup X;
    LaneGroup L;
    LaneGroup Z;
};

// R <- R + entry in every lane, the formula of addLambdaAffine with one lane
// call per field operation. Every lane runs the common steps; a lane with
// nothing to add, at infinity, or meeting equal x gets its own result
// afterwards. False for a sum of order 2, as addLambdaAffine.
template <std::size_t k>
bool addLambdaAffineInLanes(LambdaLanes* R, const WindowEntry* entry, const CurveParams* curve) {
    const FieldId f = curve->field;
    enum class Lane { common, unchanged, start, doubling, infinity };
    Lane lane[laneCount];
    LaneGroup x2, lambda2;
    for (std::size_t a = 0; a < laneCount; ++a) {
        if (entry[a].x == nullptr) {
            lane[a] = Lane::unchanged;
            laneSetSmall(x2, a, f, 0);
            laneSetSmall(lambda2, a, f, 0);
            continue;
        }
        lane[a] = laneIsZero(R->Z, a, f) ? Lane::start : Lane::common;
        laneLoad(x2, a, f, entry[a].x);
        laneLoad(lambda2, a, f, entry[a].lambda);
    }
    // Lanes with nothing to add keep their sums: saved here, put back below.
    LambdaPoint kept[laneCount];
    for (std::size_t a = 0; a < laneCount; ++a) {
        if (lane[a] != Lane::unchanged) continue;
        laneStore(kept[a].X.data(), f, R->X, a);
        laneStore(kept[a].L.data(), f, R->L, a);
        laneStore(kept[a].Z.data(), f, R->Z, a);
    }
    LaneGroup t, A, B, u, v;
    lanesMul(&t, f, &x2, &R->Z, 1);
    lanesMul(&A, f, &lambda2, &R->Z, 1);
    lanesXor(A, A, R->L, f);
    lanesXor(B, R->X, t, f);
    lanesSquare(&B, f, &B, 1);
    bool representable = true;
    for (std::size_t a = 0; a < laneCount; ++a) {
        if (lane[a] != Lane::common) continue;
        const bool equalLambda = laneIsZero(A, a, f);
        if (laneIsZero(B, a, f)) {
            lane[a] = equalLambda ? Lane::doubling : Lane::infinity;
        } else if (equalLambda) {
            representable = false;
        }
    }
    lanesMul(&u, f, &A, &B, 1);
    lanesXor(R->L, R->L, R->Z, f);
    lanesMul(&R->L, f, &R->L, &u, 1);
    lanesMul(&R->Z, f, &u, &R->Z, 1);
    lanesMul(&v, f, &t, &A, 1);
    lanesXor(v, v, B, f);
    lanesSquare(&v, f, &v, 1);
    lanesXor(R->L, R->L, v, f);
    lanesMul(&t, f, &t, &R->X, 1);
    lanesSquare(&A, f, &A, 1);
    lanesMul(&R->X, f, &t, &A, 1);
    for (std::size_t a = 0; a < laneCount; ++a) {
        switch (lane[a]) {
            case Lane::common:
                break;
            case Lane::unchanged:
                laneLoad(R->X, a, f, kept[a].X.data());
                laneLoad(R->L, a, f, kept[a].L.data());
                laneLoad(R->Z, a, f, kept[a].Z.data());
                break;
            case Lane::start:
                laneLoad(R->X, a, f, entry[a].x);
                laneLoad(R->L, a, f, entry[a].lambda);
                laneSetSmall(R->Z, a, f, 1);
                break;
            case Lane::doubling: {
                LambdaPoint D;
                doubleIntoLambda<k>(&D, entry[a].x, entry[a].lambda, curve);
                laneLoad(R->X, a, f, D.X.data());
                laneLoad(R->L, a, f, D.L.data());
                laneLoad(R->Z, a, f, D.Z.data());
                break;
            }
            case Lane::infinity:
                laneSetSmall(R->Z, a, f, 0);
                break;
        }
    }
    return representable;
}

// x <- the affine x of the sum of the four lane accumulators: the lanes
// in López–Dahab coordinates, (X, X (L + X), Z); then lanes 0 + 1 and
// 2 + 3 by one López–Dahab addition in lanes (that of projectiveAdd), and
// the affine x of those two sums' sum.
template <std::size_t k>
void joinLanesToX(Word* x, const LambdaLanes& lanes, const CurveParams* curve) {
    const FieldId f = curve->field;
    LaneGroup Y;
    lanesXor(Y, lanes.L, lanes.X, f);
    lanesMul(&Y, f, &Y, &lanes.X, 1);
    // P holds accumulators 0 and 2 in lanes 0 and 1, Q accumulators 1 and 3.
    LaneGroup X1 = lanes.X, Y1 = Y, Z1 = lanes.Z, X2 = lanes.X, Y2 = Y, Z2 = lanes.Z;
    laneCopy(X1, 1, lanes.X, 2, f);
    laneCopy(Y1, 1, Y, 2, f);
    laneCopy(Z1, 1, lanes.Z, 2, f);
    laneCopy(X2, 0, lanes.X, 1, f);
    laneCopy(Y2, 0, Y, 1, f);
    laneCopy(Z2, 0, lanes.Z, 1, f);
    laneCopy(X2, 1, lanes.X, 3, f);
    laneCopy(Y2, 1, Y, 3, f);
    laneCopy(Z2, 1, lanes.Z, 3, f);
    LaneGroup z1z1, z2z2, A, B, C, G, t, u, X3, Y3, Z3;
    lanesSquare(&z1z1, f, &Z1, 1);
    lanesSquare(&z2z2, f, &Z2, 1);
    lanesMul(&A, f, &Y1, &z2z2, 1);
    lanesMul(&t, f, &Y2, &z1z1, 1);
    lanesXor(A, A, t, f);
    lanesMul(&B, f, &X1, &Z2, 1);
    lanesMul(&t, f, &X2, &Z1, 1);
    lanesXor(B, B, t, f);
    const LaneGroup A0 = A, B0 = B;
    lanesMul(&G, f, &Z2, &B, 1);
    lanesMul(&C, f, &Z1, &G, 1);
    lanesSquare(&Z3, f, &C, 1);
    lanesSquare(&B, f, &B, 1);
    lanesXor(B, B, A, f);
    if ((curve->a & 1) != 0) lanesXor(B, B, C, f);
    lanesMul(&B, f, &B, &C, 1);
    lanesSquare(&X3, f, &A, 1);
    lanesXor(X3, X3, B, f);
    lanesMul(&A, f, &A, &C, 1);
    lanesXor(A, A, Z3, f);
    lanesSquare(&G, f, &G, 1);
    lanesMul(&u, f, &X1, &Z1, 1);
    lanesMul(&t, f, &u, &G, 1);
    lanesXor(t, t, X3, f);
    lanesMul(&Y3, f, &A, &t, 1);
    lanesXor(u, u, Y1, f);
    lanesSquare(&G, f, &G, 1);
    lanesMul(&G, f, &G, &z1z1, 1);
    lanesMul(&u, f, &u, &G, 1);
    lanesXor(Y3, Y3, u, f);
    // The lanes' own cases: either side at infinity, or the doubling.
    ProjectivePoint sum[2];
    for (std::size_t a = 0; a < 2; ++a) {
        const LaneGroup *sx = &X3, *sy = &Y3, *sz = &Z3;
        if (laneIsZero(Z1, a, f)) {
            sx = &X2, sy = &Y2, sz = &Z2;
        } else if (laneIsZero(Z2, a, f)) {
            sx = &X1, sy = &Y1, sz = &Z1;
        } else if (laneIsZero(A0, a, f) && laneIsZero(B0, a, f)) {
            ProjectivePoint P;
            laneStore(P.X.data(), f, X1, a);
            laneStore(P.Y.data(), f, Y1, a);
            laneStore(P.Z.data(), f, Z1, a);
            projectiveDouble(&sum[a], &P, curve);
            continue;
        }
        laneStore(sum[a].X.data(), f, *sx, a);
        laneStore(sum[a].Y.data(), f, *sy, a);
        laneStore(sum[a].Z.data(), f, *sz, a);
    }
    affineXOfSum<k>(x, sum[0], sum[1], curve);
}

// sumWindows with the laneCount accumulators in lanes.
template <std::size_t k>
bool sumWindowsInLanes(ProjectivePoint* out, Word* x, std::size_t scalarWords, const Word* scalar,
                       const LambdaAffinePoint* addend, const CurveParams* curve) {
    const FieldId f = curve->field;

    LambdaLanes lanes;
    for (std::size_t a = 0; a < laneCount; ++a) {
        laneSetSmall(lanes.X, a, f, 0);
        laneSetSmall(lanes.L, a, f, 0);
        laneSetSmall(lanes.Z, a, f, 0);
    }
    const WindowEntries<k> entries(scalar, scalarWords, addend, curve);
    bool representable = true;
    for (std::size_t first = 0; first < entries.count(); first += laneCount)
        representable = addLambdaAffineInLanes<k>(&lanes, entries.from(first), curve) && representable;
    if (out == nullptr) {
        joinLanesToX<k>(x, lanes, curve);
        return representable;
    }
    LambdaPoint R[laneCount];
    for (std::size_t a = 0; a < laneCount; ++a) {
        laneStore(R[a].X.data(), f, lanes.X, a);
        laneStore(R[a].L.data(), f, lanes.L, a);
        laneStore(R[a].Z.data(), f, lanes.Z, a);
    }
    joinAccumulators<k, laneCount>(out, R, curve);
    return representable;
}

// out <- k G + addend (addend may be nullptr), or only its affine x into
// `x` when out is nullptr, summed the given way; false in the order-2 case.
bool sumWindowsChains(ProjectivePoint* out, Word* x, std::size_t scalarWords, const Word* scalar,
                      const LambdaAffinePoint* addend, const CurveParams* curve, FixedBaseChains chains) {
    bool representable = true;
    withWordCount(curve, [&](auto k) {
        switch (chains) {
            case FixedBaseChains::one:
                representable = sumWindows<k, 1>(out, x, scalarWords, scalar, addend, curve);
                return;
            case FixedBaseChains::interleaved:
                representable = sumWindows<k, 2>(out, x, scalarWords, scalar, addend, curve);
                return;
            case FixedBaseChains::lanes:
                representable = sumWindowsInLanes<k>(out, x, scalarWords, scalar, addend, curve);
                return;
        }
    });
    return representable;
}

}  // namespace

void fixedBaseMulProjectiveChains(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                                  const CurveParams* curve, FixedBaseChains chains) {
    sumWindowsChains(out, nullptr, scalarWords, scalar, nullptr, curve, chains);
}

void fixedBaseMulAddXChains(Word* x, std::size_t scalarWords, const Word* scalar, const LambdaAffinePoint* S,
                            const CurveParams* curve, FixedBaseChains chains) {
    const std::size_t k = curve->wordCount;
    // The scalar may lie in x: the result goes into a local first.
    FieldElement sumX;
    if (sumWindowsChains(nullptr, sumX.data(), scalarWords, scalar, S, curve, chains)) {
        copyWords(x, sumX.data(), k);
        return;
    }
    // S took one accumulator to the point of order 2, which lambda
    // coordinates cannot hold: the sum again without S, which then joins in
    // López–Dahab coordinates as the affine (x, x (lambda + x)).
    Point affineS;
    copyWords(affineS.x.data(), S->x.data(), k);
    wordsXor(affineS.y.data(), S->lambda.data(), S->x.data(), k);
    fieldMul(affineS.y.data(), curve->field, affineS.y.data(), S->x.data());
    ProjectivePoint sum;
    sumWindowsChains(&sum, nullptr, scalarWords, scalar, nullptr, curve, chains);
    projectiveAddAffine(&sum, &sum, &affineS, curve);
    Point T;
    projectiveToAffine(&T, &sum, curve);
    copyWords(x, T.x.data(), k);
}

void fixedBaseMulAddX(Word* x, std::size_t scalarWords, const Word* scalar, const LambdaAffinePoint* S,
                      const CurveParams* curve) {
    fixedBaseMulAddXChains(x, scalarWords, scalar, S, curve, fixedBaseChainsForPath(currentFieldPath()));
}

FixedBaseChains fixedBaseChainsForPath(FieldPath path) {
    switch (path) {
        case FieldPath::portable: return FixedBaseChains::one;
        case FieldPath::clmul128:
        case FieldPath::pmull: return FixedBaseChains::interleaved;
        case FieldPath::clmul256:
        case FieldPath::clmul512: return FixedBaseChains::lanes;
    }
    return FixedBaseChains::one;
}

void fixedBaseMulProjective(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                            const CurveParams* curve) {
    fixedBaseMulProjectiveChains(out, scalarWords, scalar, curve, fixedBaseChainsForPath(currentFieldPath()));
}

void fixedBaseMul(Point* out, std::size_t scalarWords, const Word* scalar, const CurveParams* curve) {
    ProjectivePoint R;
    fixedBaseMulProjective(&R, scalarWords, scalar, curve);
    projectiveToAffine(out, &R, curve);
}

}  // namespace curvehash
