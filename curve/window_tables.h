// The signed-window tables of fixed-base multiplication: the scalar is cut
// into 8-bit windows, recoded into digits d_j in -127..128, and
//
//   entry [j][|d| - 1] = |d| * 2^(8j) * G      for |d| = 1 .. 128,
//
// an affine point stored in lambda coordinates, x then lambda = x + y / x, in
// exactly the curve's wordCount Words each. A negative digit takes the
// entry's negative, (x, lambda + 1). The tables are written at build time by
// tools/gen_window_table.cpp with this project's own affine group law.
//
// The window counts cover the scalars fixedBaseMul accepts (below 2^(4 e)
// for the e entries of the radix-16 base table): the top window then holds
// less than 16, so recoding never carries out of the last window.
#pragma once

#include <cstddef>

#include "curve/curve.h"
#include "field/word.h"

namespace curvehash {

inline constexpr unsigned windowBits = 8;
inline constexpr std::size_t windowDigits = std::size_t{1} << (windowBits - 1);  // magnitudes 1 .. 128

inline constexpr std::size_t windowCount283 = (4 * baseTableEntries283 + windowBits - 1) / windowBits;
inline constexpr std::size_t windowCount409 = (4 * baseTableEntries409 + windowBits - 1) / windowBits;
inline constexpr std::size_t windowCount571 = (4 * baseTableEntries571 + windowBits - 1) / windowBits;
static_assert(windowCount283 == 36 && windowCount409 == 52 && windowCount571 == 72);
static_assert(4 * baseTableEntries283 + 4 <= windowBits * windowCount283 &&
                  4 * baseTableEntries409 + 4 <= windowBits * windowCount409 &&
                  4 * baseTableEntries571 + 4 <= windowBits * windowCount571,
              "the top window of an accepted scalar holds less than 16");

extern const Word windowTable283[windowCount283][windowDigits][2 * wordCount283];
extern const Word windowTable409[windowCount409][windowDigits][2 * wordCount409];
extern const Word windowTable571[windowCount571][windowDigits][2 * wordCount571];

}  // namespace curvehash
