// The lane half-trace on 512-bit registers: eight elements, two LaneGroups,
// per call of the kernel of half_trace_gfni.h. A register of the sum holds
// eight output bytes; one VPERMT2B per eight columns turns a limb pair of
// both groups into columns, and one per result limb pair and group turns
// the sums back.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

// See clmul512_lanes.cpp: GCC 12's AVX-512 intrinsics pass an undefined
// register as the unused merge source.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <array>
#include <cstdint>

#define CURVEHASH_GFNI_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,gfni")))
#include "field/clmul/half_trace_gfni.h"

namespace curvehash {
namespace clmul {
namespace {

using ByteIndex = std::array<std::uint8_t, 64>;

// Byte 8c + p of column register `half` of a limb pair is byte 8 half + c
// of element p (0 to 3 in the first group's register, 4 to 7 in the
// second's, which VPERMT2B numbers from 64).
constexpr ByteIndex columnIndex(unsigned half) {
    ByteIndex index{};
    for (unsigned c = 0; c < 8; ++c)
        for (unsigned p = 0; p < 8; ++p)
            index[8 * c + p] = static_cast<std::uint8_t>((p < 4 ? 16 * p : 64 + 16 * (p - 4)) + 8 * half + c);
    return index;
}

// The inverse, per group: byte 16l + c of the group's register is byte
// (l + 4 group) of column c of the pair, held in the low (c < 8) or the
// high sum register.
constexpr ByteIndex elementIndex(unsigned group) {
    ByteIndex index{};
    for (unsigned l = 0; l < 4; ++l)
        for (unsigned c = 0; c < 16; ++c)
            index[16 * l + c] = static_cast<std::uint8_t>((c < 8 ? 8 * c : 64 + 8 * (c - 8)) + l + 4 * group);
    return index;
}

alignas(64) constexpr ByteIndex lowColumns = columnIndex(0), highColumns = columnIndex(1);
alignas(64) constexpr ByteIndex firstElements = elementIndex(0), secondElements = elementIndex(1);

struct Zmm {
    using Reg = __m512i;
    static constexpr unsigned limbs = 8;
    static constexpr unsigned passLimit = 9;  // every field in one pass
    CURVEHASH_GFNI_INLINE static Reg zero() { return _mm512_setzero_si512(); }
    CURVEHASH_GFNI_INLINE static Reg set1(Limb x) { return _mm512_set1_epi64(static_cast<long long>(x)); }
    CURVEHASH_GFNI_INLINE static Reg broadcast(const Limb* p) { return set1(*p); }
    CURVEHASH_GFNI_INLINE static Reg load(const Limb* p) { return _mm512_load_si512(p); }
    CURVEHASH_GFNI_INLINE static void store(Limb* p, Reg v) { _mm512_store_si512(p, v); }
    CURVEHASH_GFNI_INLINE static Reg affine(Reg columns, Reg blocks) {
        return _mm512_gf2p8affine_epi64_epi8(columns, blocks, 0);
    }
    CURVEHASH_GFNI_INLINE static Reg xorOf(Reg a, Reg b) { return _mm512_xor_si512(a, b); }
    CURVEHASH_GFNI_INLINE static Reg andOf(Reg a, Reg b) { return _mm512_and_si512(a, b); }
    CURVEHASH_GFNI_INLINE static Reg xor3(Reg a, Reg b, Reg c) { return _mm512_ternarylogic_epi64(a, b, c, 0x96); }
    CURVEHASH_GFNI_INLINE static Reg evenLimbs(Reg a, Reg b) {
        return _mm512_permutex2var_epi64(a, _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0), b);
    }
    CURVEHASH_GFNI_INLINE static Reg oddLimbs(Reg a, Reg b) {
        return _mm512_permutex2var_epi64(a, _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1), b);
    }
    CURVEHASH_GFNI_INLINE static Reg index(const ByteIndex& bytes) { return _mm512_load_si512(bytes.data()); }

    template <unsigned Pairs>
    CURVEHASH_GFNI_INLINE static void toColumns(Limb* columns, const LaneGroup& first, const LaneGroup* second) {
        const Reg low = index(lowColumns), high = index(highColumns);
#pragma GCC unroll 5
        for (unsigned q = 0; q < Pairs; ++q) {
            const Reg a = load(first.limbs + 8 * q);
            const Reg b = second != nullptr ? load(second->limbs + 8 * q) : zero();
            _mm512_store_si512(columns + 16 * q, _mm512_permutex2var_epi8(a, low, b));
            _mm512_store_si512(columns + 16 * q + 8, _mm512_permutex2var_epi8(a, high, b));
        }
    }

    template <unsigned Pairs>
    CURVEHASH_GFNI_INLINE static void fromColumns(LaneGroup* first, LaneGroup* second, const Reg* sums) {
        const Reg toFirst = index(firstElements), toSecond = index(secondElements);
#pragma GCC unroll 5
        for (unsigned q = 0; q < Pairs; ++q) {
            _mm512_store_si512(first->limbs + 8 * q, _mm512_permutex2var_epi8(sums[2 * q], toFirst, sums[2 * q + 1]));
            if (second != nullptr)
                _mm512_store_si512(second->limbs + 8 * q,
                                   _mm512_permutex2var_epi8(sums[2 * q], toSecond, sums[2 * q + 1]));
        }
    }
};

}  // namespace
}  // namespace clmul

CURVEHASH_GFNI_TARGET void clmul512HalfTraceLanes(LaneGroup* out, FieldId field, const LaneGroup* in,
                                                  std::size_t groups) {
    clmul::halfTraceLanes<clmul::Zmm>(out, field, in, groups);
}

}  // namespace curvehash

#endif
