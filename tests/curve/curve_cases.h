// The three curves as the curve tests and benchmarks see them (each beside
// its OpenSSL counterpart), and the random operands both draw: scalars below
// a power of two and candidate x-coordinates of trace 1, as the hash builds
// them. Free of GoogleTest, so that the benchmarks can share it.
#pragma once

#include <openssl/obj_mac.h>

#include <cstddef>
#include <ostream>
#include <random>
#include <vector>

#include "curve/curve.h"
#include "field/word.h"

namespace curvehash::test {

struct CurveCase {
    const char* name;
    const CurveParams* curve;
    int nid;              // the same curve in OpenSSL
    unsigned m;           // field degree
    std::size_t entries;  // base table entries; scalars stay below 2^(4 entries)
    unsigned choiceBit;   // bit of x that picks y
    // Bits of x above bit 0 whose trace is 1: clearing them and setting bit
    // 0 gives x trace 1, like every candidate the hash builds.
    std::vector<unsigned> traceOneBitsAboveZero;
};

inline const CurveCase curveCases[] = {
    {"B283", &curveB283, NID_sect283r1, 283, baseTableEntries283, 255, {271}},
    {"B409", &curveB409, NID_sect409r1, 409, baseTableEntries409, 319, {}},
    {"B571", &curveB571, NID_sect571r1, 571, baseTableEntries571, 511, {561, 569}},
};

inline std::ostream& operator<<(std::ostream& os, const CurveCase& c) { return os << c.name; }

inline bool wordBit(const Word* words, unsigned bit) { return (words[bit / wordBits] >> (bit % wordBits)) & 1; }

inline void setWordBit(Word* words, unsigned bit, bool value) {
    const Word mask = Word{1} << (bit % wordBits);
    words[bit / wordBits] = value ? words[bit / wordBits] | mask : words[bit / wordBits] & ~mask;
}

// wordCount Words holding a random integer below 2^bits.
inline std::vector<Word> randomScalar(std::mt19937_64& rng, std::size_t wordCount, unsigned bits) {
    std::vector<Word> words(wordCount);
    for (std::size_t i = 0; i < wordCount; ++i) {
        words[i] = static_cast<Word>(rng());
        if (bits <= i * wordBits) {
            words[i] = 0;
        } else if (bits < (i + 1) * wordBits) {
            words[i] &= (Word{1} << (bits - i * wordBits)) - 1;
        }
    }
    return words;
}

// A random x of trace 1 below 2^m in the curve's wordCount Words; about
// half of them are x-coordinates of curve points.
inline std::vector<Word> randomCandidate(std::mt19937_64& rng, const CurveCase& c) {
    std::vector<Word> x = randomScalar(rng, c.curve->wordCount, c.m);
    for (unsigned bit : c.traceOneBitsAboveZero) setWordBit(x.data(), bit, false);
    setWordBit(x.data(), 0, true);
    return x;
}

}  // namespace curvehash::test
