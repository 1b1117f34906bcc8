// The records of B-283, B-409 and B-571 with their constants but none of the
// precomputed tables, for the generators that write those tables: the affine
// group law (pointAdd, pointDouble) reads no table, so it can build them.
#pragma once

#include "curve/curve.h"
#include "curve/curve_constants.h"
#include "field/field_id.h"

namespace curvehash::tools {

inline CurveParams curveWithoutTables(FieldId field) {
    switch (field) {
        case FieldId::b283:
            return {field, wordCount283, 1, b283.data(), order283.data(), poly283.data(), nullptr, nullptr, 0};
        case FieldId::b409:
            return {field, wordCount409, 1, b409.data(), order409.data(), poly409.data(), nullptr, nullptr, 0};
        case FieldId::b571:
            break;
    }
    return {FieldId::b571, wordCount571, 1, b571.data(), order571.data(), poly571.data(), nullptr, nullptr, 0};
}

}  // namespace curvehash::tools
