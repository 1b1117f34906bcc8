// The three curve records: field, word count, a = 1, and the constants and
// tables they point to.
#include "curve/base_tables.h"
#include "curve/curve.h"
#include "curve/curve_constants.h"
#include "curve/window_tables.h"

namespace curvehash {

constinit const CurveParams curveB283{
    FieldId::b283, wordCount283, 1, b283.data(), order283.data(), poly283.data(), baseTable283,
    &windowTable283[0][0], windowCount283};
constinit const CurveParams curveB409{
    FieldId::b409, wordCount409, 1, b409.data(), order409.data(), poly409.data(), baseTable409,
    &windowTable409[0][0], windowCount409};
constinit const CurveParams curveB571{
    FieldId::b571, wordCount571, 1, b571.data(), order571.data(), poly571.data(), baseTable571,
    &windowTable571[0][0], windowCount571};

}  // namespace curvehash
