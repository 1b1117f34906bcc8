// The lane half-trace on 256-bit registers with AVX2 and GFNI: the kernel of
// half_trace_gfni.h with four output bytes per register of the sum, in two
// passes over the columns for B-409 and B-571 so that the sums stay in the
// sixteen registers. Columns come from 8x8 byte transposes: limb t of the
// eight elements, eight qwords in two registers, transposed gives columns
// 8t to 8t + 7, and the same transpose turns the sums back.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

#include <immintrin.h>

#define CURVEHASH_GFNI_TARGET __attribute__((target("avx,avx2,gfni")))
#include "field/clmul/half_trace_gfni.h"

namespace curvehash {
namespace clmul {
namespace {

struct Ymm {
    using Reg = __m256i;
    static constexpr unsigned limbs = 4;
    static constexpr unsigned passLimit = 10;
    CURVEHASH_GFNI_INLINE static Reg zero() { return _mm256_setzero_si256(); }
    CURVEHASH_GFNI_INLINE static Reg set1(Limb x) { return _mm256_set1_epi64x(static_cast<long long>(x)); }
    CURVEHASH_GFNI_INLINE static Reg broadcast(const Limb* p) { return set1(*p); }
    CURVEHASH_GFNI_INLINE static Reg load(const Limb* p) { return _mm256_load_si256(reinterpret_cast<const Reg*>(p)); }
    CURVEHASH_GFNI_INLINE static void store(Limb* p, Reg v) { _mm256_store_si256(reinterpret_cast<Reg*>(p), v); }
    CURVEHASH_GFNI_INLINE static Reg affine(Reg columns, Reg blocks) {
        return _mm256_gf2p8affine_epi64_epi8(columns, blocks, 0);
    }
    CURVEHASH_GFNI_INLINE static Reg xorOf(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
    CURVEHASH_GFNI_INLINE static Reg andOf(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    CURVEHASH_GFNI_INLINE static Reg xor3(Reg a, Reg b, Reg c) { return xorOf(xorOf(a, b), c); }
    CURVEHASH_GFNI_INLINE static Reg evenLimbs(Reg a, Reg b) {
        return _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8);  // a0 b0 a2 b2 -> a0 a2 b0 b2
    }
    CURVEHASH_GFNI_INLINE static Reg oddLimbs(Reg a, Reg b) {
        return _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(a, b), 0xD8);
    }

    // Words i and i + s, for i without bit s, swap the bytes j + s of word
    // i with the bytes j of word i + s, for j without bit s; `low` masks the
    // bytes without bit s.
    template <unsigned S>
    CURVEHASH_GFNI_INLINE static void swapBlocks(Reg& upper, Reg& lower, long long low) {
        const Reg t = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi64(upper, 8 * S), lower), _mm256_set1_epi64x(low));
        lower = _mm256_xor_si256(lower, t);
        upper = _mm256_xor_si256(upper, _mm256_slli_epi64(t, 8 * S));
    }

    // The 8x8 byte matrix of words w0 to w7 (rows = (w0..w3), (w4..w7)),
    // transposed in place: word c <- byte c of each word, in order.
    CURVEHASH_GFNI_INLINE static void transpose(Reg& rows0, Reg& rows1) {
        swapBlocks<4>(rows0, rows1, 0x00000000FFFFFFFF);
        Reg u = _mm256_permute2x128_si256(rows0, rows1, 0x20);  // w0 w1 w4 w5
        Reg v = _mm256_permute2x128_si256(rows0, rows1, 0x31);  // w2 w3 w6 w7
        swapBlocks<2>(u, v, 0x0000FFFF0000FFFF);
        Reg even = _mm256_unpacklo_epi64(u, v);  // w0 w2 w4 w6
        Reg odd = _mm256_unpackhi_epi64(u, v);   // w1 w3 w5 w7
        swapBlocks<1>(even, odd, 0x00FF00FF00FF00FF);
        const Reg a = _mm256_unpacklo_epi64(even, odd);  // w0 w1 w4 w5
        const Reg b = _mm256_unpackhi_epi64(even, odd);  // w2 w3 w6 w7
        rows0 = _mm256_permute2x128_si256(a, b, 0x20);
        rows1 = _mm256_permute2x128_si256(a, b, 0x31);
    }

    // The elements go into the columns in the order 0 2 1 3 4 6 5 7, as the
    // unpacking of a limb pair's two registers leaves them.
    template <unsigned Pairs>
    CURVEHASH_GFNI_INLINE static void toColumns(Limb* columns, const LaneGroup& first, const LaneGroup* second) {
#pragma GCC unroll 5
        for (unsigned q = 0; q < Pairs; ++q) {
            const Reg y0 = load(first.limbs + 8 * q), y1 = load(first.limbs + 8 * q + 4);  // lanes 0 1, 2 3
            const Reg y2 = second != nullptr ? load(second->limbs + 8 * q) : zero();
            const Reg y3 = second != nullptr ? load(second->limbs + 8 * q + 4) : zero();
            Reg lowOf0123 = _mm256_unpacklo_epi64(y0, y1), lowOf4567 = _mm256_unpacklo_epi64(y2, y3);
            Reg highOf0123 = _mm256_unpackhi_epi64(y0, y1), highOf4567 = _mm256_unpackhi_epi64(y2, y3);
            transpose(lowOf0123, lowOf4567);
            transpose(highOf0123, highOf4567);
            store(columns + 16 * q, lowOf0123);
            store(columns + 16 * q + 4, lowOf4567);
            store(columns + 16 * q + 8, highOf0123);
            store(columns + 16 * q + 12, highOf4567);
        }
    }

    template <unsigned Pairs>
    CURVEHASH_GFNI_INLINE static void fromColumns(LaneGroup* first, LaneGroup* second, const Reg* sums) {
#pragma GCC unroll 5
        for (unsigned q = 0; q < Pairs; ++q) {
            Reg lowOf0123 = sums[4 * q], lowOf4567 = sums[4 * q + 1];
            Reg highOf0123 = sums[4 * q + 2], highOf4567 = sums[4 * q + 3];
            transpose(lowOf0123, lowOf4567);
            transpose(highOf0123, highOf4567);
            store(first->limbs + 8 * q, _mm256_unpacklo_epi64(lowOf0123, highOf0123));
            store(first->limbs + 8 * q + 4, _mm256_unpackhi_epi64(lowOf0123, highOf0123));
            if (second != nullptr) {
                store(second->limbs + 8 * q, _mm256_unpacklo_epi64(lowOf4567, highOf4567));
                store(second->limbs + 8 * q + 4, _mm256_unpackhi_epi64(lowOf4567, highOf4567));
            }
        }
    }
};

}  // namespace
}  // namespace clmul

CURVEHASH_GFNI_TARGET void clmul256HalfTraceLanesGfni(LaneGroup* out, FieldId field, const LaneGroup* in,
                                                      std::size_t groups) {
    clmul::halfTraceLanes<clmul::Ymm>(out, field, in, groups);
}

}  // namespace curvehash

#endif
