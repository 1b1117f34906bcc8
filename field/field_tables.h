// Constant tables of the field code.
//
// bitMask and the two spread tables follow from one-line rules and are built
// by constexpr code at compile time. The half-trace tables are written at
// build time by tools/gen_half_trace.cpp into a generated source file.
#pragma once

#include "field/word.h"

namespace curvehash {

// Entry i is the Word with only bit i set.
inline constexpr std::array<Word, wordBits> bitMask = [] {
    std::array<Word, wordBits> table{};
    for (unsigned i = 0; i < wordBits; ++i) table[i] = Word{1} << i;
    return table;
}();

// Entry b is b with bit j moved to bit 2j: the square of the byte b read as a
// polynomial over GF(2).
inline constexpr std::array<Word, 256> spreadLow = [] {
    std::array<Word, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        Word spread = 0;
        for (unsigned j = 0; j < 8; ++j) spread |= Word((b >> j) & 1u) << (2 * j);
        table[b] = spread;
    }
    return table;
}();

// spreadLow shifted into bits 16 to 31.
inline constexpr std::array<Word, 256> spreadHigh = [] {
    std::array<Word, 256> table{};
    for (unsigned b = 0; b < 256; ++b) table[b] = spreadLow[b] << 16;
    return table;
}();

// Half-trace rows: row i is H(x^(2i+1)) in k Words, n = (m - 1) / 2 rows.
inline constexpr std::size_t halfTraceRows283 = 141;
inline constexpr std::size_t halfTraceRows409 = 204;
inline constexpr std::size_t halfTraceRows571 = 285;

extern const Word halfTraceTable283[halfTraceRows283 * wordCount283];
extern const Word halfTraceTable409[halfTraceRows409 * wordCount409];
extern const Word halfTraceTable571[halfTraceRows571 * wordCount571];

}  // namespace curvehash
