// The 128-bit vector operations of the carry-less-multiply kernels, on two
// instruction sets: SSE with PCLMULQDQ on x86-64, NEON with PMULL on
// aarch64. The kernels (clmul_kernels.h) are written once on these names;
// each operation is one or two instructions on either.
//
// A Vec128 holds two 64-bit limbs, limb 0 in the low half (the low 8 bytes
// in memory order). Included by clmul_kernels.h, after the unit has defined
// CURVEHASH_CLMUL_INLINE with its instruction-set attribute.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#else
#error "vector128.h serves x86-64 and aarch64 only"
#endif

namespace curvehash::clmul {
namespace {

#if defined(__x86_64__)

using Vec128 = __m128i;

CURVEHASH_CLMUL_INLINE Vec128 zero128() { return _mm_setzero_si128(); }
CURVEHASH_CLMUL_INLINE Vec128 load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
// Limb 0 from memory, limb 1 zero.
CURVEHASH_CLMUL_INLINE Vec128 load64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
CURVEHASH_CLMUL_INLINE void store128(void* p, Vec128 v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
CURVEHASH_CLMUL_INLINE void store64(void* p, Vec128 v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }
// The value in the low 32 bits, every other bit zero.
CURVEHASH_CLMUL_INLINE Vec128 fromLow32(std::uint32_t x) { return _mm_cvtsi32_si128(static_cast<int>(x)); }
CURVEHASH_CLMUL_INLINE std::uint32_t low32(Vec128 v) { return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v)); }
CURVEHASH_CLMUL_INLINE Vec128 fromLimbs(std::uint64_t high, std::uint64_t low) {
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
CURVEHASH_CLMUL_INLINE Vec128 splatBytes(std::uint8_t x) { return _mm_set1_epi8(static_cast<char>(x)); }

CURVEHASH_CLMUL_INLINE Vec128 xor128(Vec128 a, Vec128 b) { return _mm_xor_si128(a, b); }
CURVEHASH_CLMUL_INLINE Vec128 and128(Vec128 a, Vec128 b) { return _mm_and_si128(a, b); }
CURVEHASH_CLMUL_INLINE Vec128 or128(Vec128 a, Vec128 b) { return _mm_or_si128(a, b); }
// b with the bits of a cleared.
CURVEHASH_CLMUL_INLINE Vec128 andNot128(Vec128 a, Vec128 b) { return _mm_andnot_si128(a, b); }

// Each limb shifted by n bits, 0 < n < 64.
CURVEHASH_CLMUL_INLINE Vec128 shiftLimbsRight(Vec128 v, unsigned n) { return _mm_srli_epi64(v, static_cast<int>(n)); }
CURVEHASH_CLMUL_INLINE Vec128 shiftLimbsLeft(Vec128 v, unsigned n) { return _mm_slli_epi64(v, static_cast<int>(n)); }
// Each byte's high nibble, moved down.
CURVEHASH_CLMUL_INLINE Vec128 highNibbles(Vec128 v) {
    return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

// (limb 1, 0) and (0, limb 0): the whole register moved by one limb.
CURVEHASH_CLMUL_INLINE Vec128 highLimbDown(Vec128 v) { return _mm_srli_si128(v, 8); }
CURVEHASH_CLMUL_INLINE Vec128 lowLimbUp(Vec128 v) { return _mm_slli_si128(v, 8); }
// (lo.limb 1, hi.limb 0): the pair straddling two neighbouring pairs.
CURVEHASH_CLMUL_INLINE Vec128 straddleLimbs(Vec128 hi, Vec128 lo) { return _mm_alignr_epi8(hi, lo, 8); }
// (a.limb 0, b.limb 0) and (a.limb 1, b.limb 1).
CURVEHASH_CLMUL_INLINE Vec128 interleaveLowLimbs(Vec128 a, Vec128 b) { return _mm_unpacklo_epi64(a, b); }
CURVEHASH_CLMUL_INLINE Vec128 interleaveHighLimbs(Vec128 a, Vec128 b) { return _mm_unpackhi_epi64(a, b); }
// Bytes 0-7 (8-15) of a and b, interleaved a byte at a time.
CURVEHASH_CLMUL_INLINE Vec128 lowBytesInterleaved(Vec128 a, Vec128 b) { return _mm_unpacklo_epi8(a, b); }
CURVEHASH_CLMUL_INLINE Vec128 highBytesInterleaved(Vec128 a, Vec128 b) { return _mm_unpackhi_epi8(a, b); }
// Byte i of the result is table[index byte i], for index bytes below 16.
CURVEHASH_CLMUL_INLINE Vec128 lookupBytes(Vec128 table, Vec128 index) { return _mm_shuffle_epi8(table, index); }

// The 128-bit carry-less product of one limb of a and one of b: selector
// bit 0 picks a's limb, bit 4 b's (PCLMULQDQ's immediate).
template <int Selector>
CURVEHASH_CLMUL_INLINE Vec128 carrylessProduct(Vec128 a, Vec128 b) {
    return _mm_clmulepi64_si128(a, b, Selector);
}

#else  // aarch64

using Vec128 = uint64x2_t;

CURVEHASH_CLMUL_INLINE uint8x16_t asBytes(Vec128 v) { return vreinterpretq_u8_u64(v); }
CURVEHASH_CLMUL_INLINE Vec128 fromBytes(uint8x16_t v) { return vreinterpretq_u64_u8(v); }

CURVEHASH_CLMUL_INLINE Vec128 zero128() { return vdupq_n_u64(0); }
CURVEHASH_CLMUL_INLINE Vec128 load128(const void* p) { return fromBytes(vld1q_u8(static_cast<const std::uint8_t*>(p))); }
CURVEHASH_CLMUL_INLINE Vec128 load64(const void* p) {
    return vcombine_u64(vreinterpret_u64_u8(vld1_u8(static_cast<const std::uint8_t*>(p))), vdup_n_u64(0));
}
CURVEHASH_CLMUL_INLINE void store128(void* p, Vec128 v) { vst1q_u8(static_cast<std::uint8_t*>(p), asBytes(v)); }
CURVEHASH_CLMUL_INLINE void store64(void* p, Vec128 v) {
    vst1_u8(static_cast<std::uint8_t*>(p), vreinterpret_u8_u64(vget_low_u64(v)));
}
CURVEHASH_CLMUL_INLINE Vec128 fromLow32(std::uint32_t x) { return vsetq_lane_u64(x, vdupq_n_u64(0), 0); }
CURVEHASH_CLMUL_INLINE std::uint32_t low32(Vec128 v) { return static_cast<std::uint32_t>(vgetq_lane_u64(v, 0)); }
CURVEHASH_CLMUL_INLINE Vec128 fromLimbs(std::uint64_t high, std::uint64_t low) {
    return vcombine_u64(vdup_n_u64(low), vdup_n_u64(high));
}
CURVEHASH_CLMUL_INLINE Vec128 splatBytes(std::uint8_t x) { return fromBytes(vdupq_n_u8(x)); }

CURVEHASH_CLMUL_INLINE Vec128 xor128(Vec128 a, Vec128 b) { return veorq_u64(a, b); }
CURVEHASH_CLMUL_INLINE Vec128 and128(Vec128 a, Vec128 b) { return vandq_u64(a, b); }
CURVEHASH_CLMUL_INLINE Vec128 or128(Vec128 a, Vec128 b) { return vorrq_u64(a, b); }
CURVEHASH_CLMUL_INLINE Vec128 andNot128(Vec128 a, Vec128 b) { return vbicq_u64(b, a); }

// A register shift count: negative shifts right. The kernels' counts are
// constants, so this folds into one immediate shift.
CURVEHASH_CLMUL_INLINE Vec128 shiftLimbsRight(Vec128 v, unsigned n) {
    return vshlq_u64(v, vdupq_n_s64(-static_cast<std::int64_t>(n)));
}
CURVEHASH_CLMUL_INLINE Vec128 shiftLimbsLeft(Vec128 v, unsigned n) {
    return vshlq_u64(v, vdupq_n_s64(static_cast<std::int64_t>(n)));
}
CURVEHASH_CLMUL_INLINE Vec128 highNibbles(Vec128 v) { return fromBytes(vshrq_n_u8(asBytes(v), 4)); }

CURVEHASH_CLMUL_INLINE Vec128 highLimbDown(Vec128 v) { return vcombine_u64(vget_high_u64(v), vdup_n_u64(0)); }
CURVEHASH_CLMUL_INLINE Vec128 lowLimbUp(Vec128 v) { return vcombine_u64(vdup_n_u64(0), vget_low_u64(v)); }
CURVEHASH_CLMUL_INLINE Vec128 straddleLimbs(Vec128 hi, Vec128 lo) { return vextq_u64(lo, hi, 1); }
CURVEHASH_CLMUL_INLINE Vec128 interleaveLowLimbs(Vec128 a, Vec128 b) { return vzip1q_u64(a, b); }
CURVEHASH_CLMUL_INLINE Vec128 interleaveHighLimbs(Vec128 a, Vec128 b) { return vzip2q_u64(a, b); }
CURVEHASH_CLMUL_INLINE Vec128 lowBytesInterleaved(Vec128 a, Vec128 b) {
    return fromBytes(vzip1q_u8(asBytes(a), asBytes(b)));
}
CURVEHASH_CLMUL_INLINE Vec128 highBytesInterleaved(Vec128 a, Vec128 b) {
    return fromBytes(vzip2q_u8(asBytes(a), asBytes(b)));
}
CURVEHASH_CLMUL_INLINE Vec128 lookupBytes(Vec128 table, Vec128 index) {
    return fromBytes(vqtbl1q_u8(asBytes(table), asBytes(index)));
}

// PMULL multiplies the two low limbs and PMULL2 the two high ones; a mixed
// selector takes the other limb out of its register first (one lane move).
template <int Selector>
CURVEHASH_CLMUL_INLINE Vec128 carrylessProduct(Vec128 a, Vec128 b) {
    if constexpr (Selector == 0x11) {
        return vreinterpretq_u64_p128(vmull_high_p64(vreinterpretq_p64_u64(a), vreinterpretq_p64_u64(b)));
    } else {
        const poly64_t x = static_cast<poly64_t>(vgetq_lane_u64(a, Selector & 0x01));
        const poly64_t y = static_cast<poly64_t>(vgetq_lane_u64(b, (Selector >> 4) & 0x01));
        return vreinterpretq_u64_p128(vmull_p64(x, y));
    }
}

#endif

}  // namespace
}  // namespace curvehash::clmul
