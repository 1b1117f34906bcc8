// The curve behind a digest length, for code that has no HashState.
#pragma once

#include "curve/curve.h"

namespace curvehash {

// The curve of the parameter set of digestBits, or null for an unsupported
// length.
const CurveParams* curveOfDigest(int digestBits);

}  // namespace curvehash
