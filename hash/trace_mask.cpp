// Derive the refusal-test masks from the trace rule of each field.
#include "hash/trace_mask.h"

#include "field/field.h"

namespace curvehash {
namespace {

FieldElement deriveTraceMask(const CurveParams* curve, unsigned m) {
    const std::size_t k = curve->wordCount;
    FieldElement mask{};
    FieldElement xSquared{};  // the element x^2
    xSquared[0] = 4;
    FieldElement power{};  // b x^(2i), starting at i = 0
    for (std::size_t w = 0; w < k; ++w) power[w] = curve->b[w];
    for (unsigned i = 0; i < m; ++i) {
        if (fieldTrace(curve->field, power.data()) != 0) mask[i / wordBits] |= Word{1} << (i % wordBits);
        fieldMul(power.data(), curve->field, power.data(), xSquared.data());
    }
    return mask;
}

}  // namespace

const Word* traceMask(const CurveParams* curve) {
    static const FieldElement mask283 = deriveTraceMask(&curveB283, 283);
    static const FieldElement mask409 = deriveTraceMask(&curveB409, 409);
    static const FieldElement mask571 = deriveTraceMask(&curveB571, 571);
    if (curve == &curveB283) return mask283.data();
    if (curve == &curveB409) return mask409.data();
    return mask571.data();
}

}  // namespace curvehash
