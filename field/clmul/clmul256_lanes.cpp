// Two elements at once on 256-bit registers: AVX2 with VPCLMULQDQ, one
// element per 128-bit lane; a LaneGroup of four is two passes.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

#include <immintrin.h>

// Supplies the same register interface as the 128-bit unit, but every operation acts on two
// independent 128-bit lanes. No operation moves data across the lane boundary, so two field
// elements never mix. The exported functions only forward to LaneRoutines, and clmul256Routines
// installs them as mulLanes and squareLanes.
#define CURVEHASH_LANE_TARGET __attribute__((target("avx,avx2,vpclmulqdq")))
#include "field/clmul/lane_kernels.h"

namespace curvehash {
namespace clmul {
namespace {

// The unnamed namespace keeps this type distinct from the Ymm of clmul256_half_trace.cpp, which
// has different members.
struct Ymm {
    using Reg = __m256i;
    static constexpr unsigned lanes = 2;
    // Needs 32-byte alignment, twice that of the 128-bit path, and faults without it; so does
    // store.
    CURVEHASH_LANE_INLINE static Reg load(const Limb* p) { return _mm256_load_si256(reinterpret_cast<const Reg*>(p)); }
    CURVEHASH_LANE_INLINE static void store(Limb* p, Reg v) { _mm256_store_si256(reinterpret_cast<Reg*>(p), v); }
    CURVEHASH_LANE_INLINE static Reg zero() { return _mm256_setzero_si256(); }
    CURVEHASH_LANE_INLINE static Reg set1(Limb x) { return _mm256_set1_epi64x(static_cast<long long>(x)); }
    CURVEHASH_LANE_INLINE static Reg perLane(Limb low, Limb high) {
        const auto l = static_cast<long long>(low), h = static_cast<long long>(high);
        // Both lanes get the same pair: perLane(1, 2) gives the limbs 1, 2, 1, 2 from the lowest
        // up.
        return _mm256_set_epi64x(h, l, h, l);
    }
    CURVEHASH_LANE_INLINE static Reg xorOf(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
    CURVEHASH_LANE_INLINE static Reg andOf(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    template <int Selector>
    CURVEHASH_LANE_INLINE static Reg clmul(Reg a, Reg b) {
        // One Selector serves both lanes, so each element gets the same choice of limbs.
        return _mm256_clmulepi64_epi128(a, b, Selector);
    }
    template <unsigned n>
    CURVEHASH_LANE_INLINE static Reg shiftLeft(Reg a) {
        return _mm256_slli_epi64(a, n);
    }
    template <unsigned n>
    CURVEHASH_LANE_INLINE static Reg shiftRight(Reg a) {
        return _mm256_srli_epi64(a, n);
    }
    // Interleaves within lanes: limbs a0 to a3 and b0 to b3 give a0 b0 a2 b2 here, and a1 b1 a3 b3
    // in unpackHigh.
    CURVEHASH_LANE_INLINE static Reg unpackLow(Reg a, Reg b) { return _mm256_unpacklo_epi64(a, b); }
    CURVEHASH_LANE_INLINE static Reg unpackHigh(Reg a, Reg b) { return _mm256_unpackhi_epi64(a, b); }
    // The byte shift stops at the lane edge: a0 a1 a2 a3 becomes 0 a0 0 a2, so a1 doesn't spill
    // into the second element.
    CURVEHASH_LANE_INLINE static Reg lowToHigh(Reg a) { return _mm256_bslli_epi128(a, 8); }
    CURVEHASH_LANE_INLINE static Reg highToLow(Reg a) { return _mm256_bsrli_epi128(a, 8); }
    // Joins limbs per lane, giving lo1 hi0 lo3 hi2 from the lowest up.
    CURVEHASH_LANE_INLINE static Reg straddle(Reg hi, Reg lo) { return _mm256_alignr_epi8(hi, lo, 8); }
};

}  // namespace
}  // namespace clmul

CURVEHASH_LANE_TARGET void clmul256MulLanes(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b,
                                            std::size_t groups) {
    clmul::LaneRoutines<clmul::Ymm>::mul(out, field, a, b, groups);
}

CURVEHASH_LANE_TARGET void clmul256SquareLanes(LaneGroup* out, FieldId field, const LaneGroup* a,
                                               std::size_t groups) {
    clmul::LaneRoutines<clmul::Ymm>::square(out, field, a, groups);
}

}  // namespace curvehash

#endif
