// Reduction modulo each field's polynomial, and the test that an element
// is reduced.
#include "field/field.h"
#include "field/field_shape.h"
#include "field/verify.h"

namespace curvehash {

void fieldReduce(Word* out, FieldId field, Word* wide) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    visitFieldShape(field, [&]<class Field>(Field) { Field::reduce(out, wide); });
}

bool fieldIsReduced(FieldId field, const Word* value) {
    bool reduced = false;
    visitFieldShape(field, [&]<class Field>(Field) { reduced = (value[Field::k - 1] & ~Field::topMask) == 0; });
    return reduced;
}

}  // namespace curvehash
