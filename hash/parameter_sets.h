// The parameter set of each digest length, for code that needs one without
// a HashState (partials, their byte form, the checking build).
#pragma once

#include "curve/curve.h"
#include "field/word.h"

namespace curvehash {

struct ParameterSet {
    int digestBits;
    Word blockBytes;
    unsigned counterBits;  // width of the search counter and of the index field
    const CurveParams* curve;
};

// The parameter set of digestBits, or null for an unsupported length.
const ParameterSet* parameterSetOf(int digestBits);

}  // namespace curvehash
