// Compile-time description of the three fields for the carry-less-multiply
// backend, shared by its kernels, its table generator and its tests.
//
// The backend works on 64-bit limbs in both word widths: an element's bytes
// are the same little-endian string either way, so the W = 32 build reads
// its Words as ceil(m / 64) limbs, the last one possibly half filled.
//
// Inversion is Itoh-Tsujii: with beta_l = a^(2^l - 1), beta_(2l) is
// beta_l^(2^l) * beta_l and beta_(l+1) is beta_l^2 * a, and a^-1 is
// beta_(m-1)^2. The chain walks the binary digits of m - 1 from the top, so
// its doubling steps raise to 2^l for l = the leading parts of m - 1 in
// binary (1, 2, 4, 8, 17, 35, 70, 141 for m = 283). The longer of these
// multi-squarings are linear maps applied from generated tables
// (tools/gen_multi_square.cpp) instead of l squarings.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace curvehash::clmul {

using Limb = std::uint64_t;

// f = x^M + sum of x^E.
template <unsigned M, unsigned... E>
struct LimbField {
    static constexpr unsigned m = M;
    static constexpr std::array<unsigned, sizeof...(E)> exponents{E...};
    static constexpr unsigned limbs = (M + 63) / 64;
    // 4-bit chunks of a reduced element, each with its own 16-row block in a
    // chunk table.
    static constexpr unsigned nibbles = (M + 3) / 4;
    // One chunk table of a linear map L (a multi-squaring a^(2^l), or the
    // half-trace): row (c, v) is L(v * x^(4c)) in `limbs` Limbs, at Limb
    // (16c + v) * limbs. One spare Limb at the end lets the kernels read
    // every row, the last one too, with 16-byte loads.
    static constexpr std::size_t tableLimbs = std::size_t{nibbles} * 16 * limbs + 1;
    // The same with 8-bit chunks ("byte tables"): half the rows to add for
    // sixteen times the size, row (c, v) at Limb (256c + v) * limbs.
    static constexpr unsigned bytes = (M + 7) / 8;
    static constexpr std::size_t byteTableLimbs = std::size_t{bytes} * 256 * limbs + 1;
    // The half-trace's table of the odd bits: n = (m - 1) / 2 odd exponents
    // 1, 3, ..., m - 2, their bits gathered into an n-bit value and cut
    // into chunks of oddChunkBits bits; row (c, v) at Limb
    // (2^oddChunkBits c + v) * limbs. 4-bit chunks: twice the rows of
    // 8-bit ones, from a table a sixteenth the size, which measured as fast
    // in the hash's loop for B-409 and B-571.
    static constexpr unsigned oddBits = (M - 1) / 2;
    static constexpr unsigned oddChunkBits = 4;
    static constexpr unsigned oddChunks = (oddBits + oddChunkBits - 1) / oddChunkBits;
    static constexpr std::size_t oddTableLimbs = (std::size_t{oddChunks} << oddChunkBits) * limbs + 1;
    // The half-trace as a matrix of 8x8 bit blocks, for GF2P8AFFINEQB: one
    // block column per input byte, one block row per byte of the result,
    // block rows eight to a 64-byte group. The input is the element with
    // bit 0 cleared or, where the GFNI kernels fold the even bits down first
    // (blockMatrixOfOddBits), the n gathered odd bits (bit k is exponent
    // 2k + 1, as in the odd-bit table). Block (i, j) maps input byte j to
    // its share of output byte i, as GF2P8AFFINEQB's qword: output bit r is
    // the parity of its byte 7 - r ANDed with the input byte. Group g of
    // column j, at Limb (j * blockRowGroups + g) * 8, holds blocks (8g, j) to
    // (8g + 7, j), one per Limb. The fold pays for B-409 and B-571, whose
    // matrices it halves; for B-283 its steps cost more than they save.
    static constexpr bool blockMatrixOfOddBits = M != 283;
    static constexpr unsigned oddBytes = (oddBits + 7) / 8;
    static constexpr unsigned blockColumns = blockMatrixOfOddBits ? oddBytes : bytes;
    static constexpr unsigned blockRowGroups = (bytes + 7) / 8;
    static constexpr std::size_t blockMatrixLimbs = std::size_t{blockColumns} * blockRowGroups * 8;
};

using LimbField283 = LimbField<283, 12, 7, 5, 0>;
using LimbField409 = LimbField<409, 87, 0>;
using LimbField571 = LimbField<571, 10, 5, 2, 0>;

// The exponents l of the doubling steps of the chain for m - 1, in order:
// one per binary digit of m - 1 below the leading one.
template <class Field>
constexpr auto doublingLengths() {
    constexpr unsigned target = Field::m - 1;
    constexpr unsigned digits = std::bit_width(target);
    std::array<unsigned, digits - 1> lengths{};
    unsigned length = 1;
    for (unsigned i = 0; i + 1 < digits; ++i) {
        const unsigned bit = digits - 2 - i;
        lengths[i] = length;
        length = 2 * length + ((target >> bit) & 1u);
    }
    return lengths;
}

// Whether the chain's step after doubling number i adds one (digit set).
template <class Field>
constexpr bool incrementsAfter(std::size_t i) {
    constexpr unsigned target = Field::m - 1;
    constexpr unsigned digits = std::bit_width(target);
    return ((target >> (digits - 2 - i)) & 1u) != 0;
}

// Doubling steps from this length up are done by table, shorter ones by
// squaring. A table application reads one row per 4-bit chunk (71, 103 or
// 143 rows, mostly from L2) and costs about 6, 12 or 14 squarings; the whole
// inversion measured fastest with tables from 17, 25 and 35 (for B-571,
// tables from 17 gained nothing and would add 165 KB), with the invert
// benchmarks of bench/field_clmul_ops.cpp.
template <class Field>
constexpr unsigned multiSquareTableFrom() {
    if constexpr (Field::m == 283) return 17;
    if constexpr (Field::m == 409) return 25;
    return 35;
}

// The multi-squaring lengths that have a generated table, in chain order.
template <class Field>
constexpr std::size_t multiSquareTableCount() {
    std::size_t count = 0;
    for (unsigned length : doublingLengths<Field>()) count += length >= multiSquareTableFrom<Field>();
    return count;
}

template <class Field>
constexpr auto multiSquareTableLengths() {
    std::array<unsigned, multiSquareTableCount<Field>()> lengths{};
    std::size_t next = 0;
    for (unsigned length : doublingLengths<Field>())
        if (length >= multiSquareTableFrom<Field>()) lengths[next++] = length;
    return lengths;
}

// Position of `length` in multiSquareTableLengths (only asked for lengths
// that have a table).
template <class Field>
constexpr std::size_t multiSquareTableIndex(unsigned length) {
    constexpr auto lengths = multiSquareTableLengths<Field>();
    for (std::size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] == length) return i;
    return lengths.size();
}

// Entry v is the square of the 4-bit polynomial v: bit j moved to bit 2j.
// The squaring kernels spread each byte with two lookups in it.
inline constexpr std::array<std::uint8_t, 16> nibbleSpread = [] {
    std::array<std::uint8_t, 16> table{};
    for (unsigned v = 0; v < 16; ++v) {
        unsigned spread = 0;
        for (unsigned j = 0; j < 4; ++j) spread |= ((v >> j) & 1u) << (2 * j);
        table[v] = static_cast<std::uint8_t>(spread);
    }
    return table;
}();

}  // namespace curvehash::clmul
