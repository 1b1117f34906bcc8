// The half-trace: a solution of z^2 + z = value by two passes over the bits
// of value and one table row per set odd bit.
#include "field/field.h"
#include "field/field_shape.h"

namespace curvehash {
namespace {

bool testBit(const Word* value, std::size_t position) {
    return (value[position / wordBits] & bitMask[position % wordBits]) != 0;
}

void flipBit(Word* value, std::size_t position) { value[position / wordBits] ^= bitMask[position % wordBits]; }

template <class Field>
void halfTraceIn(Word* out, Word* value, const Word* table) {
    constexpr std::size_t k = Field::k;
    constexpr std::size_t n = (Field::m - 1) / 2;
    Word z[k] = {};
    // H(x^2i) = H(x^i) + x^i for 1 <= i <= n, where Tr(x^i) = 0: move each
    // set even bit down to bit i of value and add x^i to the result. A bit
    // moved to an even position is met again further down.
    for (std::size_t i = n; i >= 1; --i) {
        if (testBit(value, 2 * i)) {
            flipBit(value, i);
            flipBit(z, i);
        }
    }
    // Only odd bits remain to be looked at; each is one table row.
    for (std::size_t i = 0; i < n; ++i) {
        if (testBit(value, 2 * i + 1)) {
            const Word* row = table + i * k;
            for (std::size_t t = 0; t < k; ++t) z[t] ^= row[t];
        }
    }
    for (std::size_t t = 0; t < k; ++t) out[t] = z[t];
}

}  // namespace

void halfTrace(Word* out, std::size_t wordCount, Word* value) {
    switch (wordCount) {
        case wordCount283: halfTraceIn<Field283>(out, value, halfTraceTable283); break;
        case wordCount409: halfTraceIn<Field409>(out, value, halfTraceTable409); break;
        default: halfTraceIn<Field571>(out, value, halfTraceTable571); break;
    }
}

}  // namespace curvehash
