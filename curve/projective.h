// López–Dahab projective coordinates on the curves of curve.h: the affine
// point (x, y) is (X, Y, Z) with x = X / Z and y = Y / Z^2, for any Z != 0;
// every triple with Z = 0 is the point at infinity. The group law in these
// coordinates needs no field inversion, so a chain of additions costs one
// inversion in all, paid by projectiveToAffine at its end.
//
// The rules of curve.h hold here too: operations read and write exactly
// curve->wordCount Words of each coordinate, `out` may be the storage of any
// input, inputs must be curve points (or infinity; the checking build checks
// that they are), nothing is allocated.
// Every special case of the group law is handled: infinity on either side,
// P + P (a doubling) and P + (-P) (infinity).
//
// Costs, M a field multiplication and S a squaring:
//   projectiveDouble     4M + 5S
//   projectiveAddAffine  8M + 5S  (mixed: the second operand affine)
//   projectiveAdd       13M + 7S
//   projectiveToAffine   1 inversion + 2M + 1S
#pragma once

#include <cstddef>

#include "curve/curve.h"
#include "field/field_path.h"
#include "field/word.h"

namespace curvehash {

struct ProjectivePoint {
    FieldElement X;
    FieldElement Y;
    FieldElement Z;
};

// out <- P, with Z = 1; the affine point at infinity (0, 0) becomes a triple
// with Z = 0.
void projectiveFromAffine(ProjectivePoint* out, const Point* P, const CurveParams* curve);

// out <- P in affine coordinates, (0, 0) for infinity. One field inversion.
void projectiveToAffine(Point* out, const ProjectivePoint* P, const CurveParams* curve);

// An affine point in lambda coordinates: x and lambda = x + y / x. Neither
// the point at infinity nor the point of order 2 (x = 0) has this form.
struct LambdaAffinePoint {
    FieldElement x;
    FieldElement lambda;
};

// out <- P in lambda coordinates, with one field inversion (of X Z), or
// false (out untouched) for the point at infinity and the point with x = 0.
bool projectiveToLambdaAffine(LambdaAffinePoint* out, const ProjectivePoint* P, const CurveParams* curve);

// out <- the point at infinity.
void projectiveSetInfinity(ProjectivePoint* out, const CurveParams* curve);

bool projectiveIsInfinity(const ProjectivePoint* P, const CurveParams* curve);

// out <- 2P. Infinity and the point with x = 0 both double to infinity.
void projectiveDouble(ProjectivePoint* out, const ProjectivePoint* P, const CurveParams* curve);

// out <- P + Q for an affine Q.
void projectiveAddAffine(ProjectivePoint* out, const ProjectivePoint* P, const Point* Q, const CurveParams* curve);

// out <- P + Q.
void projectiveAdd(ProjectivePoint* out, const ProjectivePoint* P, const ProjectivePoint* Q,
                   const CurveParams* curve);

// out <- k * G for the scalar k of scalarWords Words (least significant
// first), left projective so that the caller may add more before its one
// conversion. The scalar's contract is that of fixedBaseMul (curve.h); it
// may lie inside `out`.
void fixedBaseMulProjective(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                            const CurveParams* curve);

// x <- the affine x of k * G + S (0 for the point at infinity): S goes into
// the sum of the windows as one more table entry, in place of an addition
// of its own, and the last joins of the sum compute no y. One field
// inversion. The scalar's contract is that of fixedBaseMul; it may lie
// inside `x`.
void fixedBaseMulAddX(Word* x, std::size_t scalarWords, const Word* scalar, const LambdaAffinePoint* S,
                      const CurveParams* curve);

// How fixedBaseMulProjective sums the windows of the scalar: in one chain of
// dependent additions, or in independent accumulators (window j in
// accumulator j mod their count) that are added into step by step together,
// so that their field operations overlap, and joined at the end. All give
// the same point; the join costs a little more than it saves where nothing
// overlaps.
enum class FixedBaseChains {
    one,          // a single accumulator
    interleaved,  // two, their field operations side by side
    lanes,        // laneCount (4), one lane call per field operation
};

// The choice for a field path: lanes where the path multiplies several
// lanes per instruction (clmul256, clmul512), two interleaved chains on
// clmul128, one chain on the portable path.
FixedBaseChains fixedBaseChainsForPath(FieldPath path);

// fixedBaseMulProjective and fixedBaseMulAddX with the given way
// of summing: for the tests, which hold each against the others. Without S
// the rare cases of the addition (an entry equal to the sum so far) are
// reached only with one chain; with S, in every accumulator (S equal to,
// or the negative of, the sum it meets, or taking it to order 2).
void fixedBaseMulProjectiveChains(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                                  const CurveParams* curve, FixedBaseChains chains);
void fixedBaseMulAddXChains(Word* x, std::size_t scalarWords, const Word* scalar, const LambdaAffinePoint* S,
                            const CurveParams* curve, FixedBaseChains chains);

}  // namespace curvehash
