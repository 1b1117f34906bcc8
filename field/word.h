// The machine word that holds field elements, chosen when building.
//
// Every build compiles the same sources with CURVEHASH_WORD_BITS set to 64
// (kattool64) or 32 (kattool32). Both builds lay an element out as the same
// little-endian byte string: Word 0 holds the least significant bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#ifndef CURVEHASH_WORD_BITS
#error "CURVEHASH_WORD_BITS must be defined as 64 or 32"
#endif

namespace curvehash {

#if CURVEHASH_WORD_BITS == 64
using Word = std::uint64_t;
#elif CURVEHASH_WORD_BITS == 32
using Word = std::uint32_t;
#else
#error "CURVEHASH_WORD_BITS must be 64 or 32"
#endif

inline constexpr unsigned wordBits = CURVEHASH_WORD_BITS;

// Storage of one element: 576 bits, enough for the largest field (m = 571).
inline constexpr std::size_t fieldElementWords = 576 / wordBits;
using FieldElement = std::array<Word, fieldElementWords>;

// A double-length value (an unreduced product or square) needs twice that.
inline constexpr std::size_t wideElementWords = 2 * fieldElementWords;
using WideElement = std::array<Word, wideElementWords>;

// Word counts k = ceil(m / W) of the three fields in this build.
inline constexpr std::size_t wordCount283 = (283 + wordBits - 1) / wordBits;
inline constexpr std::size_t wordCount409 = (409 + wordBits - 1) / wordBits;
inline constexpr std::size_t wordCount571 = (571 + wordBits - 1) / wordBits;

}  // namespace curvehash
