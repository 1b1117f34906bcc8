// Small routines on Word arrays: bit length, shift, exclusive-or.
#include <bit>

#include "field/field.h"

namespace curvehash {

// Gives 0 when every Word is zero; with 64-bit Words, {0, 5} gives 64 + 3 = 67.
int bitLength(const Word* value, std::size_t wordCount) {
    for (std::size_t i = wordCount; i-- > 0;) {
        if (value[i] != 0) return static_cast<int>(i * wordBits) + std::bit_width(value[i]);
    }
    return 0;
}

void wordsShiftLeft(Word* dst, const Word* src, std::size_t wordCount, unsigned shift) {
    const std::size_t q = shift / wordBits;
    const unsigned p = shift % wordBits;
    for (std::size_t t = 0; t < q; ++t) dst[t] = 0;
    // Handled apart because the loop below would shift by wordBits, which is undefined. Here dst
    // gets q + wordCount Words, otherwise one more.
    if (p == 0) {
        for (std::size_t t = 0; t < wordCount; ++t) dst[q + t] = src[t];
        return;
    }
    dst[q + wordCount] = 0;
    // Going down, each Word is assigned before the next step ORs carried bits into it.
    for (std::size_t t = wordCount; t-- > 0;) {
        dst[q + t] = src[t] << p;
        dst[q + t + 1] |= src[t] >> (wordBits - p);
    }
}

}  // namespace curvehash
