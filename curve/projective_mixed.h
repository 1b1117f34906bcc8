// The mixed addition behind projectiveAddAffine, on bare coordinate arrays,
// so that fixed-base multiplication can add table entries stored in exactly
// wordCount Words per coordinate. Internal to the curve module.
#pragma once

#include "curve/projective.h"

namespace curvehash {

// out <- P + (x2, y2). (x2, y2) is a finite curve point, never (0, 0) as
// infinity; x2 and y2 hold wordCount Words and must not lie in `out`.
void projectiveAddAffineWords(ProjectivePoint* out, const ProjectivePoint* P, const Word* x2, const Word* y2,
                              const CurveParams* curve);

}  // namespace curvehash
