// Small loops over the first wordCount Words of points, shared by the point
// operations (those over single elements are in field/field.h).
#pragma once

#include <cstddef>
#include <type_traits>

#include "curve/curve.h"
#include "field/field.h"
#include "field/word.h"

namespace curvehash {

inline bool isInfinity(const Point* P, std::size_t wordCount) {
    return wordsAreZero(P->x.data(), wordCount) && wordsAreZero(P->y.data(), wordCount);
}

inline void setInfinity(Point* out, std::size_t wordCount) {
    clearWords(out->x.data(), wordCount);
    clearWords(out->y.data(), wordCount);
}

// x, then y; copying a point onto itself is harmless.
inline void copyPoint(Point* out, const Point* P, std::size_t wordCount) {
    copyWords(out->x.data(), P->x.data(), wordCount);
    copyWords(out->y.data(), P->y.data(), wordCount);
}

// Calls body(std::integral_constant<std::size_t, k>) with the curve's word
// count k, so that code templated on k runs with fixed-length loops.
template <class Body>
void withWordCount(const CurveParams* curve, Body body) {
    switch (curve->field) {
        case FieldId::b283: return body(std::integral_constant<std::size_t, wordCount283>{});
        case FieldId::b409: return body(std::integral_constant<std::size_t, wordCount409>{});
        case FieldId::b571: return body(std::integral_constant<std::size_t, wordCount571>{});
    }
}

}  // namespace curvehash
