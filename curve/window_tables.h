// The signed-window tables of fixed-base multiplication. The scalar is cut
// into windows from its least significant end: a curve's first `wide`
// windows are narrowBits + 1 bits wide, the next ones narrowBits, together
// exactly m bits (the field degree), and one tail window of tailWindowBits
// follows. A window of w bits is recoded into a digit d in
// -(2^(w-1) - 1) .. 2^(w-1) (a window above 2^(w-1) becomes window - 2^w and
// carries 1 into the next), and
//
//   entry [first(j) + |d| - 1] = |d| * 2^(offset(j)) * G,  |d| = 1 .. 2^(w-1),
//
// an affine point stored in lambda coordinates, x then lambda = x + y / x, in
// exactly the curve's wordCount Words each. A negative digit takes the
// entry's negative, (x, lambda + 1). The tables are written at build time by
// tools/gen_window_table.cpp with this project's own affine group law.
//
// Why these widths: the hash's scalars lie below 2^(m-1), so the windows up
// to bit m never carry out of the last of them, and their count is one less
// than a multiple of 4. The four accumulators of the lane sum then fill
// every step, with one free place in the last, where the hash's running sum
// goes in (fixedBaseMulAddProjective). The tail window serves the larger
// scalars fixedBaseMul accepts (below 2^(4 e) for the e entries of the
// radix-16 base table); its digit never carries.
#pragma once

#include <cstddef>

#include "curve/curve.h"
#include "field/field_id.h"
#include "field/word.h"

namespace curvehash {

inline constexpr unsigned tailWindowBits = 8;

struct WindowLayout {
    std::size_t mainWindows;  // windows covering bits 0 .. m - 1
    unsigned narrowBits;      // width of the narrow main windows
    std::size_t wide;         // the first `wide` windows are one bit wider

    constexpr std::size_t windowCount() const { return mainWindows + 1; }
    constexpr unsigned width(std::size_t j) const {
        return j >= mainWindows ? tailWindowBits : narrowBits + (j < wide ? 1 : 0);
    }
    constexpr std::size_t offset(std::size_t j) const { return j * narrowBits + (j < wide ? j : wide); }
    constexpr std::size_t digits(std::size_t j) const { return std::size_t{1} << (width(j) - 1); }
    // Index of the entry of digit 1 of window j.
    constexpr std::size_t first(std::size_t j) const {
        std::size_t entries = 0;
        for (std::size_t i = 0; i < j; ++i) entries += digits(i);
        return entries;
    }
    constexpr std::size_t entryCount() const { return first(windowCount()); }
    // Bits covered by all windows.
    constexpr std::size_t coveredBits() const { return offset(mainWindows) + tailWindowBits; }
};

inline constexpr WindowLayout windowLayout283{27, 10, 13};  // 13 x 11 + 14 x 10 bits
inline constexpr WindowLayout windowLayout409{47, 8, 33};   // 33 x 9 + 14 x 8 bits
inline constexpr WindowLayout windowLayout571{71, 8, 3};    // 3 x 9 + 68 x 8 bits

constexpr const WindowLayout& windowLayoutOf(FieldId field) {
    return field == FieldId::b283 ? windowLayout283 : field == FieldId::b409 ? windowLayout409 : windowLayout571;
}

// Bits of the largest scalar fixedBaseMul accepts: 4 e for the e entries of
// the radix-16 base table.
constexpr std::size_t acceptedScalarBits(FieldId field) {
    return 4 * (field == FieldId::b283   ? baseTableEntries283
                : field == FieldId::b409 ? baseTableEntries409
                                         : baseTableEntries571);
}

namespace windowcheck {
// The main windows end at bit m; a scalar below 2^(m-1) leaves the last of
// them below half its range, so it cannot carry; the count is 4 s - 1; any
// accepted scalar (below 2^(4 e)) leaves the tail digit far below its top.
constexpr bool fits(const WindowLayout& layout, std::size_t m, std::size_t baseEntries) {
    return layout.offset(layout.mainWindows) == m && layout.width(layout.mainWindows - 1) >= 2 &&
           (layout.mainWindows + 1) % 4 == 0 && layout.coveredBits() >= 4 * baseEntries + 2;
}
}  // namespace windowcheck
static_assert(windowcheck::fits(windowLayout283, 283, baseTableEntries283));
static_assert(windowcheck::fits(windowLayout409, 409, baseTableEntries409));
static_assert(windowcheck::fits(windowLayout571, 571, baseTableEntries571));

inline constexpr std::size_t windowEntries283 = windowLayout283.entryCount();
inline constexpr std::size_t windowEntries409 = windowLayout409.entryCount();
inline constexpr std::size_t windowEntries571 = windowLayout571.entryCount();
inline constexpr std::size_t windowCount283 = windowLayout283.windowCount();
inline constexpr std::size_t windowCount409 = windowLayout409.windowCount();
inline constexpr std::size_t windowCount571 = windowLayout571.windowCount();

extern const Word windowTable283[windowEntries283][2 * wordCount283];
extern const Word windowTable409[windowEntries409][2 * wordCount409];
extern const Word windowTable571[windowEntries571][2 * wordCount571];

}  // namespace curvehash
