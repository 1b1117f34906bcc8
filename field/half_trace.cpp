// The half-trace: a solution of z^2 + z = value by two passes over the bits
// of value and one table row per set odd bit, with no squaring.
//
// Both passes act on a set bit through a mask (all ones when the bit is set,
// zero when not) instead of a branch: the bits are random, and mispredicted
// branches cost more than the masked work they would skip.
#include "field/field.h"
#include "field/field_portable.h"
#include "field/field_shape.h"

namespace curvehash {
namespace {

// All ones when bit `position` of value is set, else zero.
inline Word bitSelect(const Word* value, std::size_t position) {
    return Word{0} - Word{(value[position / wordBits] & bitMask[position % wordBits]) != 0};
}

template <class Field>
void halfTraceIn(Word* out, Word* value, const Word* table) {
    constexpr std::size_t k = Field::k;
    constexpr std::size_t n = (Field::m - 1) / 2;
    Word z[k] = {};
    // Even bits: H(x^2i) = H(x^i) + x^i for 1 <= i <= n, where Tr(x^i) = 0.
    // A set bit 2i flips bit i of value (moving x^i into it) and bit i of z.
    // Bit 2i itself is not looked at again; a flipped even bit i is met later
    // in this pass, at i / 2. Bit 0 is never read.
    for (std::size_t i = n; i >= 1; --i) {
        const Word moved = bitSelect(value, 2 * i) & bitMask[i % wordBits];
        value[i / wordBits] ^= moved;
        z[i / wordBits] ^= moved;
    }
    // Odd bits: a set bit 2i + 1 adds row i, H(x^(2i+1)).
    for (std::size_t i = 0; i < n; ++i) {
        const Word take = bitSelect(value, 2 * i + 1);
        const Word* row = table + i * k;
#pragma GCC unroll 20
        for (std::size_t t = 0; t < k; ++t) z[t] ^= row[t] & take;
    }
#pragma GCC unroll 20
    for (std::size_t t = 0; t < k; ++t) out[t] = z[t];
}

static_assert(halfTraceRows283 == (Field283::m - 1) / 2 && halfTraceRows409 == (Field409::m - 1) / 2 &&
              halfTraceRows571 == (Field571::m - 1) / 2);

}  // namespace

void halfTracePortable(Word* out, FieldId field, Word* value) {
    switch (field) {
        case FieldId::b283: halfTraceIn<Field283>(out, value, halfTraceTable283); break;
        case FieldId::b409: halfTraceIn<Field409>(out, value, halfTraceTable409); break;
        case FieldId::b571: halfTraceIn<Field571>(out, value, halfTraceTable571); break;
    }
}

}  // namespace curvehash
