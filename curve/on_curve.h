// Whether a point satisfies its curve's equation. The checking build
// (CURVEHASH_VERIFY) asks this of every input of the point operations; the
// tests ask it of results.
#pragma once

#include "curve/curve.h"
#include "curve/projective.h"

namespace curvehash {

// y^2 + xy = x^3 + a x^2 + b, or P is (0, 0), the point at infinity.
bool pointOnCurve(const Point* P, const CurveParams* curve);

// The same equation for coordinates in wordCount Words each, with no
// exception for (0, 0): it is not a finite curve point.
bool coordinatesOnCurve(const Word* x, const Word* y, const CurveParams* curve);

// Y^2 + XYZ = X^3 Z + a X^2 Z^2 + b Z^4 (the affine equation with x = X / Z
// and y = Y / Z^2, times Z^4), or Z = 0, the point at infinity.
bool projectiveOnCurve(const ProjectivePoint* P, const CurveParams* curve);

}  // namespace curvehash
