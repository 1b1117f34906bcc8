// The trace: in polynomial basis it is the exclusive-or of a few fixed bits.
#include "field/field.h"

namespace curvehash {
namespace {

int bitAt(const Word* value, unsigned position) {
    return static_cast<int>((value[position / wordBits] >> (position % wordBits)) & 1u);
}

}  // namespace

int fieldTrace(std::size_t wordCount, const Word* value) {
    switch (wordCount) {
        case wordCount283: return bitAt(value, 0) ^ bitAt(value, 271);
        case wordCount409: return bitAt(value, 0);
        case wordCount571: return bitAt(value, 0) ^ bitAt(value, 561) ^ bitAt(value, 569);
        default: return 0;  // no field of this build; nothing is read
    }
}

}  // namespace curvehash
