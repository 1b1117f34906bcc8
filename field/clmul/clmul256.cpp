// The 256-bit path: VPCLMULQDQ does two carry-less multiplies per
// instruction, in the same time as one PCLMULQDQ, so the B-571 product and
// the table rows of the multi-squarings move two limb pairs at a time.
// Squaring and reduction are the 128-bit kernels, here VEX-encoded.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

#define CURVEHASH_CLMUL_TARGET __attribute__((target("pclmul,ssse3,sse4.1,avx,avx2,vpclmulqdq,bmi2")))
#define CURVEHASH_CLMUL_PEXT 1
#include "field/clmul/clmul_kernels.h"

namespace curvehash {
namespace clmul {
namespace {

template <int Selector>
CURVEHASH_CLMUL_INLINE __m256i clmul256(__m256i a, __m256i b) {
    return _mm256_clmulepi64_epi128(a, b, Selector);
}

CURVEHASH_CLMUL_INLINE __m256i join(__m128i high, __m128i low) { return _mm256_set_m128i(high, low); }

CURVEHASH_CLMUL_INLINE __m128i highLane(__m256i v) { return _mm256_extracti128_si256(v, 1); }

CURVEHASH_CLMUL_INLINE __m128i lowLane(__m256i v) { return _mm256_castsi256_si128(v); }

// The one-level Karatsuba product of multiplyKaratsuba128, two terms per
// instruction. The cross terms (i, j) and (i, j + 1) for j - i odd share one:
// their lanes land at offsets s = i + j and s + 1 (s odd), and together they
// cover every cross term except (i, N - 1) for odd i, which go in pairs of
// their own. N is odd for all three fields: 8, 15 and 23 instructions.
template <unsigned N>
CURVEHASH_CLMUL_INLINE void multiplyKaratsuba256(Product<N>& p, const Element<N>& a, const Element<N>& b) {
    static_assert(N % 2 == 1);
    __m128i u[N];
    interleave(u, a, b);

    __m128i diagonal[N];
#pragma GCC unroll 10
    for (unsigned i = 0; i + 1 < N; i += 2) {
        const __m256i x = join(u[i + 1], u[i]);
        const __m256i d = clmul256<0x10>(x, x);
        diagonal[i] = lowLane(d);
        diagonal[i + 1] = highLane(d);
    }
    diagonal[N - 1] = clmul<0x10>(u[N - 1], u[N - 1]);
    __m128i acc[2 * N - 1];
    spreadDiagonal(acc, diagonal);

#pragma GCC unroll 20
    for (unsigned s = 1; s + 2 < 2 * N; s += 2) {
        __m256i sum = _mm256_setzero_si256();
        bool any = false;
#pragma GCC unroll 10
        for (unsigned i = 0; i < N; ++i) {
            const unsigned j = s - i;
            if (i >= s || j <= i || j + 2 > N) continue;
            const __m256i x = _mm256_xor_si256(_mm256_broadcastsi128_si256(u[i]), join(u[j + 1], u[j]));
            sum = _mm256_xor_si256(sum, clmul256<0x10>(x, x));
            any = true;
        }
        if (any) {
            acc[s] = _mm_xor_si128(acc[s], lowLane(sum));
            acc[s + 1] = _mm_xor_si128(acc[s + 1], highLane(sum));
        }
    }

    // (i, N - 1) for i = 1, 3, ..., N - 2.
    const __m256i last = _mm256_broadcastsi128_si256(u[N - 1]);
    unsigned i = 1;
#pragma GCC unroll 4
    for (; i + 2 <= N - 2; i += 4) {
        const __m256i x = _mm256_xor_si256(join(u[i + 2], u[i]), last);
        const __m256i w = clmul256<0x10>(x, x);
        acc[i + N - 1] = _mm_xor_si128(acc[i + N - 1], lowLane(w));
        acc[i + N + 1] = _mm_xor_si128(acc[i + N + 1], highLane(w));
    }
    if (i <= N - 2) {
        const __m128i x = _mm_xor_si128(u[i], u[N - 1]);
        acc[i + N - 1] = _mm_xor_si128(acc[i + N - 1], clmul<0x10>(x, x));
    }
    gatherProduct(p, acc);
}

// Sum of table rows in 256-bit registers: (N + 1) / 4 wide loads per row and
// one 16-byte load when a pair is left over; the Limb read past the row lands
// in the element's spare half.
template <unsigned N>
struct RowSum256 {
    static constexpr unsigned wide = (N + 1) / 4;
    static constexpr bool tail = (N + 1) % 4 != 0;
    static_assert(N % 2 == 1 && 2 * wide + tail == Element<N>::pairs);
    __m256i acc[wide];
    __m128i rest;

    CURVEHASH_CLMUL_INLINE RowSum256() {
#pragma GCC unroll 4
        for (auto& v : acc) v = _mm256_setzero_si256();
        rest = _mm_setzero_si128();
    }
    CURVEHASH_CLMUL_INLINE void add(const Limb* row) {
#pragma GCC unroll 4
        for (unsigned k = 0; k < wide; ++k)
            acc[k] = _mm256_xor_si256(acc[k], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4 * k)));
        if constexpr (tail)
            rest = _mm_xor_si128(rest, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * wide)));
    }
    CURVEHASH_CLMUL_INLINE void result(Element<N>& out) const {
#pragma GCC unroll 4
        for (unsigned k = 0; k < wide; ++k) {
            out.pair[2 * k] = lowLane(acc[k]);
            out.pair[2 * k + 1] = highLane(acc[k]);
        }
        if constexpr (tail) out.pair[2 * wide] = rest;
    }
};

// The wide product pays only for B-571 (9 limbs, 23 instead of 45
// multiplies): for 5 and 7 limbs the lane shuffles it needs cost as much as
// the multiplies it saves (see bench/field_clmul_ops.cpp).
struct Path256 {
    static constexpr bool foldsHalfTrace = true;
    template <unsigned N>
    CURVEHASH_CLMUL_INLINE static void multiply(Product<N>& p, const Element<N>& a, const Element<N>& b) {
        if constexpr (N >= 9) {
            multiplyKaratsuba256(p, a, b);
        } else {
            multiplyKaratsuba128(p, a, b);
        }
    }
    template <unsigned N>
    using RowSum = RowSum256<N>;
};

}  // namespace
}  // namespace clmul

void clmul256HalfTraceLanesByElement(LaneGroup* out, FieldId field, const LaneGroup* in, std::size_t groups) {
    lanesHalfTraceOneByOne<clmul::TargetRoutines<clmul::Path256>::halfTrace>(out, field, in, groups);
}

namespace {

// The choice is made per call, not in the constant table: the processor
// check is a load and a branch against tens of half-traces per call.
void clmul256HalfTraceLanes(LaneGroup* out, FieldId field, const LaneGroup* in, std::size_t groups) {
    if (clmul256GfniAvailable()) {
        clmul256HalfTraceLanesGfni(out, field, in, groups);
    } else {
        clmul256HalfTraceLanesByElement(out, field, in, groups);
    }
}

}  // namespace

// The single-element routines of this unit with the two-lane kernels of
// clmul256_lanes.cpp and the lane half-trace chosen above.
constinit const FieldRoutines clmul256Routines = [] {
    FieldRoutines routines = clmul::TargetRoutines<clmul::Path256>::table();
    routines.mulLanes = clmul256MulLanes;
    routines.squareLanes = clmul256SquareLanes;
    routines.halfTraceLanes = clmul256HalfTraceLanes;
    return routines;
}();

}  // namespace curvehash

#endif
