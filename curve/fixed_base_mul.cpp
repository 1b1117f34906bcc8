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
// accumulators are joined by projective additions at the end, and the sum
// is the same point however it was split.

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
bool addLambdaAffine(LambdaPoint (&R)[n], const WindowEntry (&entry)[n], const CurveParams* curve) {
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

// Reads the windows of a scalar, recoded, n at a time: the entries of
// windows first .. first + n - 1, one per accumulator; after the last
// window (and its carry) the addend, if any, as one more entry.
template <std::size_t k, std::size_t n>
class WindowReader {
public:
    WindowReader(const Word* scalar, std::size_t scalarWords, std::size_t windows, const LambdaAffinePoint* addend,
                 const CurveParams* curve)
        : scalar_(scalar),
          scalarWords_(scalarWords),
          windows_(windows),
          addend_(addend),
          layout_(windowLayoutOf(curve->field)),
          curve_(curve) {}

    // False when nothing is left.
    bool next(WindowEntry (&entry)[n]) {
        if (first_ >= windows_ && carry_ == 0 && addend_ == nullptr) return false;
        for (std::size_t a = 0; a < n; ++a) {
            entry[a] = WindowEntry{};
            const std::size_t j = first_ + a;
            if (j >= windows_ && carry_ == 0) {
                if (addend_ != nullptr) {
                    entry[a] = WindowEntry{addend_->x.data(), addend_->lambda.data()};
                    addend_ = nullptr;
                }
                continue;
            }
            const unsigned width = layout_.width(j);
            Word window = carry_;
            if (j < windows_) window += scalarBits(scalar_, scalarWords_, layout_.offset(j), width);
            const Word half = Word{1} << (width - 1);
            carry_ = window > half ? 1 : 0;
            const Word magnitude = carry_ != 0 ? (Word{1} << width) - window : window;
            if (magnitude == 0) continue;
            entry[a].x = curve_->windowTable + (layout_.first(j) + (magnitude - 1)) * 2 * k;
            entry[a].lambda = entry[a].x + k;
            if (carry_ != 0) {  // the digit is -magnitude: -(x, lambda) = (x, lambda + 1)
                copyWords(negativeLambda_[a].data(), entry[a].lambda, k);
                negativeLambda_[a][0] ^= 1;
                entry[a].lambda = negativeLambda_[a].data();
            }
        }
        first_ += n;
        return true;
    }

private:
    const Word* scalar_;
    std::size_t scalarWords_;
    std::size_t windows_;
    const LambdaAffinePoint* addend_;
    const WindowLayout& layout_;
    const CurveParams* curve_;
    std::size_t first_ = 0;
    Word carry_ = 0;
    FieldElement negativeLambda_[n];
};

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

// Window j goes to accumulator j mod n, the addend after the last window;
// the n sums are joined at the end. False when a sum met the order-2 case
// (out is then without meaning).
template <std::size_t k, std::size_t n>
bool sumWindows(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar, const LambdaAffinePoint* addend,
                const CurveParams* curve) {
    // The scalar may lie in `out`: it is read only while the accumulators
    // are built.
    LambdaPoint R[n];
    for (LambdaPoint& r : R) clearWords(r.Z.data(), k);
    WindowReader<k, n> reader(scalar, scalarWords, scalarWindows(scalarWords, scalar, curve), addend, curve);
    WindowEntry entry[n];
    bool representable = true;
    while (reader.next(entry)) representable = addLambdaAffine<k, n>(R, entry, curve) && representable;
    joinAccumulators<k, n>(out, R, curve);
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
bool addLambdaAffineInLanes(LambdaLanes* R, const WindowEntry (&entry)[laneCount], const CurveParams* curve) {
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
    const LambdaLanes before = *R;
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
                laneCopy(R->X, a, before.X, a, f);
                laneCopy(R->L, a, before.L, a, f);
                laneCopy(R->Z, a, before.Z, a, f);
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

// sumWindows with the laneCount accumulators in lanes.
template <std::size_t k>
bool sumWindowsInLanes(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                       const LambdaAffinePoint* addend, const CurveParams* curve) {
    const FieldId f = curve->field;

    LambdaLanes lanes;
    for (std::size_t a = 0; a < laneCount; ++a) {
        laneSetSmall(lanes.X, a, f, 0);
        laneSetSmall(lanes.L, a, f, 0);
        laneSetSmall(lanes.Z, a, f, 0);
    }
    WindowReader<k, laneCount> reader(scalar, scalarWords, scalarWindows(scalarWords, scalar, curve), addend, curve);
    WindowEntry entry[laneCount];
    bool representable = true;
    while (reader.next(entry)) representable = addLambdaAffineInLanes<k>(&lanes, entry, curve) && representable;
    LambdaPoint R[laneCount];
    for (std::size_t a = 0; a < laneCount; ++a) {
        laneStore(R[a].X.data(), f, lanes.X, a);
        laneStore(R[a].L.data(), f, lanes.L, a);
        laneStore(R[a].Z.data(), f, lanes.Z, a);
    }
    joinAccumulators<k, laneCount>(out, R, curve);
    return representable;
}

// out <- k G + addend (addend may be nullptr), summed the given way; false
// in the order-2 case.
bool sumWindowsChains(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                      const LambdaAffinePoint* addend, const CurveParams* curve, FixedBaseChains chains) {
    bool representable = true;
    withWordCount(curve, [&](auto k) {
        switch (chains) {
            case FixedBaseChains::one:
                representable = sumWindows<k, 1>(out, scalarWords, scalar, addend, curve);
                return;
            case FixedBaseChains::interleaved:
                representable = sumWindows<k, 2>(out, scalarWords, scalar, addend, curve);
                return;
            case FixedBaseChains::lanes:
                representable = sumWindowsInLanes<k>(out, scalarWords, scalar, addend, curve);
                return;
        }
    });
    return representable;
}

}  // namespace

void fixedBaseMulProjectiveChains(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                                  const CurveParams* curve, FixedBaseChains chains) {
    sumWindowsChains(out, scalarWords, scalar, nullptr, curve, chains);
}

void fixedBaseMulAddProjectiveChains(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                                     const LambdaAffinePoint* S, const CurveParams* curve, FixedBaseChains chains) {
    const std::size_t k = curve->wordCount;
    // The scalar may lie in `out`: the sums go into a local first.
    ProjectivePoint sum;
    if (sumWindowsChains(&sum, scalarWords, scalar, S, curve, chains)) {
        copyWords(out->X.data(), sum.X.data(), k);
        copyWords(out->Y.data(), sum.Y.data(), k);
        copyWords(out->Z.data(), sum.Z.data(), k);
        return;
    }
    // S took one accumulator to the point of order 2, which lambda
    // coordinates cannot hold: the sum again without S, which then joins in
    // López–Dahab coordinates as the affine (x, x (lambda + x)).
    Point affineS;
    copyWords(affineS.x.data(), S->x.data(), k);
    wordsXor(affineS.y.data(), S->lambda.data(), S->x.data(), k);
    fieldMul(affineS.y.data(), curve->field, affineS.y.data(), S->x.data());
    sumWindowsChains(&sum, scalarWords, scalar, nullptr, curve, chains);
    projectiveAddAffine(out, &sum, &affineS, curve);
}

void fixedBaseMulAddProjective(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                               const LambdaAffinePoint* S, const CurveParams* curve) {
    fixedBaseMulAddProjectiveChains(out, scalarWords, scalar, S, curve, fixedBaseChainsForPath(currentFieldPath()));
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
