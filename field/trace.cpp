// The trace: in polynomial basis it is the exclusive-or of a few fixed bits.
#include "field/field.h"
#include "field/verify.h"

namespace curvehash {
namespace {

int bitAt(const Word* value, unsigned position) {
    return static_cast<int>((value[position / wordBits] >> (position % wordBits)) & 1u);
}

}  // namespace

int fieldTrace(FieldId field, const Word* value) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    CURVEHASH_VERIFY_CHECK(fieldIsReduced(field, value));
    switch (field) {
        case FieldId::b283: return bitAt(value, 0) ^ bitAt(value, 271);
        case FieldId::b409: return bitAt(value, 0);
        case FieldId::b571: return bitAt(value, 0) ^ bitAt(value, 561) ^ bitAt(value, 569);
    }
    return 0;
}

}  // namespace curvehash
