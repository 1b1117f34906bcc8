// Plain polynomial arithmetic over GF(2) on arrays of 64-bit limbs, for the
// generators of the carry-less-multiply tables: slow and plainly right, and
// independent of the kernels the tables feed.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "field/clmul/clmul_fields.h"

namespace curvehash::tools {

using clmul::Limb;

// Room for the largest field (m = 571) in 64-bit limbs.
inline constexpr unsigned maxLimbs = 9;
using Poly = std::array<Limb, maxLimbs>;

inline bool bitOf(const Poly& a, unsigned i) { return (a[i / 64] >> (i % 64)) & 1u; }
inline void flipBit(Poly& a, unsigned i) { a[i / 64] ^= Limb{1} << (i % 64); }
inline void addTo(Poly& sum, const Poly& term) {
    for (unsigned w = 0; w < maxLimbs; ++w) sum[w] ^= term[w];
}

// a <- a * x mod f, for a reduced a.
template <class Field>
void timesX(Poly& a) {
    for (unsigned i = maxLimbs - 1; i > 0; --i) a[i] = (a[i] << 1) | (a[i - 1] >> 63);
    a[0] <<= 1;
    if (bitOf(a, Field::m)) {
        flipBit(a, Field::m);
        for (unsigned e : Field::exponents) flipBit(a, e);
    }
}

// The chunk table of a linear map L given by images[i] = L(x^i): row (c, v),
// for each Bits-bit chunk c of an element (4 or 8 bits) and each chunk value
// v, is L(v * x^(Bits c)), the sum of the images of the chunk's set bits.
template <class Field, unsigned Bits = 4>
std::vector<Limb> chunkTable(const std::vector<Poly>& images) {
    constexpr unsigned chunks = (Field::m + Bits - 1) / Bits;
    constexpr unsigned values = 1u << Bits;
    std::vector<Limb> table(std::size_t{chunks} * values * Field::limbs + 1, 0);
    for (unsigned c = 0; c < chunks; ++c)
        for (unsigned v = 0; v < values; ++v) {
            Limb* row = &table[(std::size_t{c} * values + v) * Field::limbs];
            for (unsigned j = 0; j < Bits; ++j) {
                const unsigned bit = Bits * c + j;
                if (((v >> j) & 1u) == 0 || bit >= Field::m) continue;
                for (unsigned w = 0; w < Field::limbs; ++w) row[w] ^= images[bit][w];
            }
        }
    return table;
}

// The table of L on the odd exponents: row (c, v), for each chunk c of
// Field::oddChunkBits bits of the n = (m - 1) / 2 gathered odd bits and each
// chunk value v, is the sum of images[2k + 1] over the set bits j of v,
// k = oddChunkBits c + j below n.
template <class Field>
std::vector<Limb> oddByteTable(const std::vector<Poly>& images) {
    constexpr unsigned bits = Field::oddChunkBits;
    std::vector<Limb> table(Field::oddTableLimbs, 0);
    for (unsigned c = 0; c < Field::oddChunks; ++c)
        for (unsigned v = 0; v < (1u << bits); ++v) {
            Limb* row = &table[((std::size_t{c} << bits) + v) * Field::limbs];
            for (unsigned j = 0; j < bits; ++j) {
                const unsigned k = bits * c + j;
                if (((v >> j) & 1u) == 0 || k >= Field::oddBits) continue;
                for (unsigned w = 0; w < Field::limbs; ++w) row[w] ^= images[2 * k + 1][w];
            }
        }
    return table;
}

}  // namespace curvehash::tools
