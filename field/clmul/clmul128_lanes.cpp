// The lane routines on 128-bit registers: PCLMULQDQ, one element at a
// time, each read straight from the lane form (four passes per LaneGroup).
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

#include <immintrin.h>

// Adapts SSE intrinsics to the register interface that the shared LaneRoutines template is
// instantiated with. The struct is stateless: its static functions act on register values, and
// only load and store touch memory. The two exported functions pass their arguments straight to
// the template, and clmul128Routines holds them as its mulLanes and squareLanes entries.
#define CURVEHASH_LANE_TARGET __attribute__((target("pclmul,ssse3,sse4.1")))
#include "field/clmul/lane_kernels.h"

namespace curvehash {
namespace clmul {
namespace {

struct Xmm {
    using Reg = __m128i;
    static constexpr unsigned lanes = 1;
    // The aligned load faults unless p is a multiple of 16 bytes; store has the same precondition.
    CURVEHASH_LANE_INLINE static Reg load(const Limb* p) { return _mm_load_si128(reinterpret_cast<const Reg*>(p)); }
    CURVEHASH_LANE_INLINE static void store(Limb* p, Reg v) { _mm_store_si128(reinterpret_cast<Reg*>(p), v); }
    CURVEHASH_LANE_INLINE static Reg zero() { return _mm_setzero_si128(); }
    CURVEHASH_LANE_INLINE static Reg set1(Limb x) { return _mm_set1_epi64x(static_cast<long long>(x)); }
    CURVEHASH_LANE_INLINE static Reg perLane(Limb low, Limb high) {
        const auto l = static_cast<long long>(low), h = static_cast<long long>(high);
        // The intrinsic takes the high half first, so perLane(1, 2) leaves 1 in bits 0 to 63 and 2
        // in bits 64 to 127.
        return _mm_set_epi64x(h, l);
    }
    CURVEHASH_LANE_INLINE static Reg xorOf(Reg a, Reg b) { return _mm_xor_si128(a, b); }
    CURVEHASH_LANE_INLINE static Reg andOf(Reg a, Reg b) { return _mm_and_si128(a, b); }
    template <int Selector>
    CURVEHASH_LANE_INLINE static Reg clmul(Reg a, Reg b) {
        // Selector must be a compile-time constant. Bit 0 picks the limb of a and bit 4 that of b,
        // so 0x10 multiplies a's low limb by b's high limb.
        return _mm_clmulepi64_si128(a, b, Selector);
    }
    template <unsigned n>
    CURVEHASH_LANE_INLINE static Reg shiftLeft(Reg a) {
        // Each limb shifts on its own: bits pushed out of the low limb are lost, not carried into
        // the high one.
        return _mm_slli_epi64(a, n);
    }
    template <unsigned n>
    CURVEHASH_LANE_INLINE static Reg shiftRight(Reg a) {
        return _mm_srli_epi64(a, n);
    }
    CURVEHASH_LANE_INLINE static Reg unpackLow(Reg a, Reg b) { return _mm_unpacklo_epi64(a, b); }
    CURVEHASH_LANE_INLINE static Reg unpackHigh(Reg a, Reg b) { return _mm_unpackhi_epi64(a, b); }
    CURVEHASH_LANE_INLINE static Reg lowToHigh(Reg a) { return _mm_slli_si128(a, 8); }
    CURVEHASH_LANE_INLINE static Reg highToLow(Reg a) { return _mm_srli_si128(a, 8); }
    // The middle 128 bits of hi:lo: with lo = (l0, l1) and hi = (h0, h1), low limb first, the
    // result is (l1, h0).
    CURVEHASH_LANE_INLINE static Reg straddle(Reg hi, Reg lo) { return _mm_alignr_epi8(hi, lo, 8); }
};

}  // namespace
}  // namespace clmul

CURVEHASH_LANE_TARGET void clmul128MulLanes(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b,
                                            std::size_t groups) {
    clmul::LaneRoutines<clmul::Xmm>::mul(out, field, a, b, groups);
}

CURVEHASH_LANE_TARGET void clmul128SquareLanes(LaneGroup* out, FieldId field, const LaneGroup* a,
                                               std::size_t groups) {
    clmul::LaneRoutines<clmul::Xmm>::square(out, field, a, groups);
}

}  // namespace curvehash

#endif
