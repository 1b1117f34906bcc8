// Four elements at once on 512-bit registers: AVX-512F with VPCLMULQDQ,
// one element per 128-bit lane, a LaneGroup's limb pair in one register.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

// GCC 12's AVX-512 intrinsics pass an intentionally undefined register
// (_mm512_undefined_epi32) as the unused merge source, which
// -Wmaybe-uninitialized reports at every inlined use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#define CURVEHASH_LANE_TARGET __attribute__((target("avx512f,vpclmulqdq")))
#include "field/clmul/lane_kernels.h"

namespace curvehash {
namespace clmul {
namespace {

struct Zmm {
    using Reg = __m512i;
    static constexpr unsigned lanes = 4;
    CURVEHASH_LANE_INLINE static Reg load(const Limb* p) { return _mm512_load_si512(p); }
    CURVEHASH_LANE_INLINE static void store(Limb* p, Reg v) { _mm512_store_si512(p, v); }
    CURVEHASH_LANE_INLINE static Reg zero() { return _mm512_setzero_si512(); }
    CURVEHASH_LANE_INLINE static Reg set1(Limb x) { return _mm512_set1_epi64(static_cast<long long>(x)); }
    CURVEHASH_LANE_INLINE static Reg perLane(Limb low, Limb high) {
        const auto l = static_cast<long long>(low), h = static_cast<long long>(high);
        return _mm512_set_epi64(h, l, h, l, h, l, h, l);
    }
    CURVEHASH_LANE_INLINE static Reg xorOf(Reg a, Reg b) { return _mm512_xor_si512(a, b); }
    CURVEHASH_LANE_INLINE static Reg andOf(Reg a, Reg b) { return _mm512_and_si512(a, b); }
    template <int Selector>
    CURVEHASH_LANE_INLINE static Reg clmul(Reg a, Reg b) {
        return _mm512_clmulepi64_epi128(a, b, Selector);
    }
    template <unsigned n>
    CURVEHASH_LANE_INLINE static Reg shiftLeft(Reg a) {
        return _mm512_slli_epi64(a, n);
    }
    template <unsigned n>
    CURVEHASH_LANE_INLINE static Reg shiftRight(Reg a) {
        return _mm512_srli_epi64(a, n);
    }
    CURVEHASH_LANE_INLINE static Reg unpackLow(Reg a, Reg b) { return _mm512_unpacklo_epi64(a, b); }
    CURVEHASH_LANE_INLINE static Reg unpackHigh(Reg a, Reg b) { return _mm512_unpackhi_epi64(a, b); }
    CURVEHASH_LANE_INLINE static Reg lowToHigh(Reg a) { return _mm512_unpacklo_epi64(zero(), a); }
    CURVEHASH_LANE_INLINE static Reg highToLow(Reg a) { return _mm512_unpackhi_epi64(a, zero()); }
    // (lo.high, hi.low) in each lane: AVX-512F has no lane-wise alignr, the
    // double shuffle does the same.
    CURVEHASH_LANE_INLINE static Reg straddle(Reg hi, Reg lo) {
        return _mm512_castpd_si512(_mm512_shuffle_pd(_mm512_castsi512_pd(lo), _mm512_castsi512_pd(hi), 0x55));
    }
};

}  // namespace
}  // namespace clmul

CURVEHASH_LANE_TARGET void clmul512MulLanes(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b,
                                            std::size_t groups) {
    clmul::LaneRoutines<clmul::Zmm>::mul(out, field, a, b, groups);
}

CURVEHASH_LANE_TARGET void clmul512SquareLanes(LaneGroup* out, FieldId field, const LaneGroup* a,
                                               std::size_t groups) {
    clmul::LaneRoutines<clmul::Zmm>::square(out, field, a, groups);
}

}  // namespace curvehash

#endif
