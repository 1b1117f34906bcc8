// The three binary fields of this system, named.
//
// Every field routine is told which field it works in by a FieldId; the
// word count, the degree and the reduction polynomial all follow from it.
#pragma once

#include <cstddef>

#include "field/word.h"

namespace curvehash {

// GF(2^283), GF(2^409) and GF(2^571), reduced modulo x^283 + x^12 + x^7 +
// x^5 + 1, x^409 + x^87 + 1 and x^571 + x^10 + x^5 + x^2 + 1.
enum class FieldId : unsigned char { b283, b409, b571 };

// False only for a value forced into FieldId from outside its three names.
constexpr bool fieldIdKnown(FieldId field) {
    return field == FieldId::b283 || field == FieldId::b409 || field == FieldId::b571;
}

// m, the degree of the field's polynomial.
constexpr unsigned fieldDegree(FieldId field) {
    switch (field) {
        case FieldId::b283: return 283;
        case FieldId::b409: return 409;
        case FieldId::b571: return 571;
    }
    return 0;
}

// k = ceil(m / W), the Words of one element in this build.
constexpr std::size_t fieldWordCount(FieldId field) {
    return (fieldDegree(field) + wordBits - 1) / wordBits;
}

static_assert(fieldWordCount(FieldId::b283) == wordCount283 && fieldWordCount(FieldId::b409) == wordCount409 &&
              fieldWordCount(FieldId::b571) == wordCount571);

}  // namespace curvehash
