// Multiply and square of several independent elements at once, one element
// per 128-bit lane of a vector register, over a small set of vector
// primitives. Every instruction used works within 128-bit lanes, so the
// algorithm is that of the one-element kernels (clmul_kernels.h) with a
// limb pair of each of the lanes' elements in one register.
//
// A translation unit defines CURVEHASH_LANE_TARGET (the target attribute of
// every function here), includes this file once, and supplies a primitive
// set V:
//
//   Reg                      the register type
//   lanes                    elements per register (2 or 4)
//   load(p), store(p, v)     one register from or to lane storage (aligned)
//   zero(), set1(x), perLane(low, high)
//   xorOf(a, b), andOf(a, b)
//   clmul<Selector>(a, b)    carry-less multiply of one limb of each
//                            (selector bit 0 picks a's limb, bit 4 b's)
//   shiftLeft<n>(a), shiftRight<n>(a)        every 64-bit limb by n bits
//   unpackLow(a, b) = (a.low, b.low), unpackHigh(a, b) = (a.high, b.high)
//   lowToHigh(a) = (0, a.low), highToLow(a) = (a.high, 0)
//   straddle(hi, lo) = (lo.high, hi.low)
//
// (pairs written (low limb, high limb)). A LaneGroup (field/field_lanes.h)
// of 4 elements is 4 / lanes register-loads per limb pair.
#ifndef CURVEHASH_LANE_TARGET
#error "define CURVEHASH_LANE_TARGET before including lane_kernels.h"
#endif

#include <cstddef>

#include "field/clmul/clmul_fields.h"
#include "field/field_id.h"
#include "field/field_lanes.h"

#define CURVEHASH_LANE_INLINE CURVEHASH_LANE_TARGET inline __attribute__((always_inline))

namespace curvehash::clmul {
namespace {

template <class V, unsigned N>
struct LaneElement {
    static constexpr unsigned pairs = (N + 1) / 2;
    typename V::Reg pair[pairs];
};

template <class V, unsigned N>
struct LaneProduct {
    typename V::Reg pair[N];
};

// Registers `part` (0 .. 4 / lanes - 1) of every pair of a group.
template <class V, unsigned N>
CURVEHASH_LANE_INLINE void loadLanes(LaneElement<V, N>& e, const LaneGroup& group, unsigned part) {
#pragma GCC unroll 8
    for (unsigned q = 0; q < LaneElement<V, N>::pairs; ++q)
        e.pair[q] = V::load(group.limbs + 2 * laneCount * q + 2 * V::lanes * part);
}

template <class V, unsigned N>
CURVEHASH_LANE_INLINE void storeLanes(LaneGroup& group, unsigned part, const LaneElement<V, N>& e) {
#pragma GCC unroll 8
    for (unsigned q = 0; q < LaneElement<V, N>::pairs; ++q)
        V::store(group.limbs + 2 * laneCount * q + 2 * V::lanes * part, e.pair[q]);
}

template <class V>
CURVEHASH_LANE_INLINE typename V::Reg xor3(typename V::Reg a, typename V::Reg b, typename V::Reg c) {
    return V::xorOf(V::xorOf(a, b), c);
}

// ---- Products ------------------------------------------------------------------

// The 3-limb one-level Karatsuba of interleaved limbs w (w_j = (a_j, b_j)):
// r[t], the 128-bit partial product at limb offset t = 0 .. 4, from 6
// carry-less multiplies.
template <class V>
CURVEHASH_LANE_INLINE void karatsuba3(typename V::Reg (&r)[5], typename V::Reg w0, typename V::Reg w1,
                                      typename V::Reg w2) {
    using Reg = typename V::Reg;
    const Reg d0 = V::template clmul<0x10>(w0, w0);
    const Reg d1 = V::template clmul<0x10>(w1, w1);
    const Reg d2 = V::template clmul<0x10>(w2, w2);
    const Reg s01 = V::xorOf(w0, w1), s02 = V::xorOf(w0, w2), s12 = V::xorOf(w1, w2);
    r[0] = d0;
    r[1] = xor3<V>(V::template clmul<0x10>(s01, s01), d0, d1);
    r[2] = V::xorOf(xor3<V>(V::template clmul<0x10>(s02, s02), d0, d2), d1);
    r[3] = xor3<V>(V::template clmul<0x10>(s12, s12), d1, d2);
    r[4] = d2;
}

// Two-level Karatsuba for 9 limbs: three blocks of 3 limbs, the six block
// products (three squares of blocks, three of block sums) each by
// karatsuba3: 36 carry-less multiplies instead of 45.
template <class V>
CURVEHASH_LANE_INLINE void multiplyTwoLevel9(typename V::Reg (&acc)[17], const typename V::Reg (&u)[9]) {
    using Reg = typename V::Reg;
    Reg d0[5], d1[5], d2[5], m01[5], m02[5], m12[5];
    karatsuba3<V>(d0, u[0], u[1], u[2]);
    karatsuba3<V>(d1, u[3], u[4], u[5]);
    karatsuba3<V>(d2, u[6], u[7], u[8]);
    karatsuba3<V>(m01, V::xorOf(u[0], u[3]), V::xorOf(u[1], u[4]), V::xorOf(u[2], u[5]));
    karatsuba3<V>(m02, V::xorOf(u[0], u[6]), V::xorOf(u[1], u[7]), V::xorOf(u[2], u[8]));
    karatsuba3<V>(m12, V::xorOf(u[3], u[6]), V::xorOf(u[4], u[7]), V::xorOf(u[5], u[8]));
#pragma GCC unroll 17
    for (unsigned t = 0; t < 17; ++t) acc[t] = V::zero();
    // Block offsets are 3 limbs: A0B0 at 0, A0B1 + A1B0 at 3,
    // A0B2 + A1B1 + A2B0 at 6, A1B2 + A2B1 at 9, A2B2 at 12.
#pragma GCC unroll 5
    for (unsigned t = 0; t < 5; ++t) {
        const Reg d01 = V::xorOf(d0[t], d1[t]), d12 = V::xorOf(d1[t], d2[t]);
        acc[t] = V::xorOf(acc[t], d0[t]);
        acc[3 + t] = V::xorOf(acc[3 + t], V::xorOf(m01[t], d01));
        acc[6 + t] = V::xorOf(acc[6 + t], xor3<V>(m02[t], d01, d2[t]));
        acc[9 + t] = V::xorOf(acc[9 + t], V::xorOf(m12[t], d12));
        acc[12 + t] = V::xorOf(acc[12 + t], d2[t]);
    }
}

// One-level Karatsuba over all limb pairs, as multiplyKaratsuba128: with
// u_i = (a_i, b_i), D_i = a_i b_i and (u_i + u_j) multiplied low by high
// giving (a_i + a_j)(b_i + b_j) = a_i b_j + a_j b_i + D_i + D_j.
template <class V, unsigned N>
CURVEHASH_LANE_INLINE void multiplyLanes(LaneProduct<V, N>& p, const LaneElement<V, N>& a,
                                         const LaneElement<V, N>& b) {
    using Reg = typename V::Reg;
    Reg u[N];
#pragma GCC unroll 10
    for (unsigned q = 0; q < LaneElement<V, N>::pairs; ++q) {
        u[2 * q] = V::unpackLow(a.pair[q], b.pair[q]);
        if (2 * q + 1 < N) u[2 * q + 1] = V::unpackHigh(a.pair[q], b.pair[q]);
    }
    Reg acc[2 * N - 1];
    if constexpr (N == 9) {
        multiplyTwoLevel9<V>(acc, u);
    } else {
        // Offset t collects D_i for i in [max(0, t - N + 1), min(t, N - 1)],
        // read off prefix sums.
        Reg prefix[N + 1];
        prefix[0] = V::zero();
#pragma GCC unroll 10
        for (unsigned i = 0; i < N; ++i) prefix[i + 1] = V::xorOf(prefix[i], V::template clmul<0x10>(u[i], u[i]));
#pragma GCC unroll 20
        for (unsigned t = 0; t < 2 * N - 1; ++t)
            acc[t] = t < N ? prefix[t + 1] : V::xorOf(prefix[N], prefix[t - N + 1]);
#pragma GCC unroll 10
        for (unsigned i = 0; i < N; ++i)
#pragma GCC unroll 10
            for (unsigned j = i + 1; j < N; ++j) {
                const Reg sum = V::xorOf(u[i], u[j]);
                acc[i + j] = V::xorOf(acc[i + j], V::template clmul<0x10>(sum, sum));
            }
    }
    // acc[t] is a 128-bit partial product at limb offset t.
#pragma GCC unroll 20
    for (unsigned q = 0; q < N; ++q) {
        Reg v = acc[2 * q];
        if (q > 0) v = V::xorOf(v, V::highToLow(acc[2 * q - 1]));
        if (2 * q + 1 < 2 * N - 1) v = V::xorOf(v, V::lowToHigh(acc[2 * q + 1]));
        p.pair[q] = v;
    }
}

// The square of a polynomial over GF(2) is the sum of its limbs' squares,
// each limb carry-less-multiplied by itself.
template <class V, unsigned N>
CURVEHASH_LANE_INLINE void squareLanes(LaneProduct<V, N>& p, const LaneElement<V, N>& a) {
#pragma GCC unroll 10
    for (unsigned q = 0; q < LaneElement<V, N>::pairs; ++q) {
        p.pair[2 * q] = V::template clmul<0x00>(a.pair[q], a.pair[q]);
        if (2 * q + 1 < N) p.pair[2 * q + 1] = V::template clmul<0x11>(a.pair[q], a.pair[q]);
    }
}

// ---- Reduction (as in clmul_kernels.h, f = x^m + g) ------------------------------

// Pair q of H = P >> m; m lies in an even limb for all three fields.
template <class V, unsigned M, unsigned N>
CURVEHASH_LANE_INLINE typename V::Reg highPairOf(const LaneProduct<V, N>& p, unsigned q) {
    constexpr unsigned topPair = M / 128;
    constexpr unsigned r = M % 64;
    static_assert((M / 64) % 2 == 0, "m must lie in an even limb");
    const auto lo = p.pair[topPair + q];
    const auto hi = topPair + q + 1 < N ? p.pair[topPair + q + 1] : V::zero();
    return V::xorOf(V::template shiftRight<r>(lo), V::template shiftLeft<64 - r>(V::straddle(hi, lo)));
}

// g a single limb of low degree (B-283, B-571): H g is one carry-less
// multiply per limb of H, and the few bits of H g at m and above are folded
// once more.
template <class V, class Field, Limb G>
CURVEHASH_LANE_INLINE void reduceSmallTailLanes(LaneElement<V, Field::limbs>& r,
                                                const LaneProduct<V, Field::limbs>& p) {
    constexpr unsigned N = Field::limbs;
    constexpr unsigned M = Field::m;
    constexpr unsigned topPair = M / 128;
    constexpr unsigned highLimbs = (M - 1 + 63) / 64;
    constexpr unsigned highPairs = (highLimbs + 1) / 2;
    constexpr unsigned pairs = LaneElement<V, N>::pairs;
    static_assert(pairs == topPair + 1 && highPairs == pairs);
    using Reg = typename V::Reg;
    const Reg g = V::set1(G);
    const Reg lowMask = V::perLane((Limb{1} << (M % 64)) - 1, 0);

    Reg even[highPairs], odd[highPairs];
#pragma GCC unroll 10
    for (unsigned q = 0; q < highPairs; ++q) {
        const Reg h = highPairOf<V, M, N>(p, q);
        even[q] = V::template clmul<0x00>(h, g);
        odd[q] = 2 * q + 1 < highLimbs ? V::template clmul<0x01>(h, g) : V::zero();
    }
#pragma GCC unroll 10
    for (unsigned q = 0; q < pairs; ++q) {
        Reg v = q < topPair ? p.pair[q] : V::andOf(p.pair[q], lowMask);
        v = xor3<V>(v, even[q], V::lowToHigh(odd[q]));
        if (q > 0) v = V::xorOf(v, V::highToLow(odd[q - 1]));
        r.pair[q] = v;
    }
    const Reg top = r.pair[topPair];
    const Reg t = V::xorOf(V::template shiftRight<M % 64>(top), V::template shiftLeft<64 - M % 64>(V::highToLow(top)));
    r.pair[0] = V::xorOf(r.pair[0], V::template clmul<0x00>(t, g));
    r.pair[topPair] = V::andOf(top, lowMask);
}

template <class V>
CURVEHASH_LANE_INLINE void reduceLanes(LaneElement<V, 5>& r, const LaneProduct<V, 5>& p) {
    reduceSmallTailLanes<V, LimbField283, (Limb{1} << 12) | (Limb{1} << 7) | (Limb{1} << 5) | 1>(r, p);
}

template <class V>
CURVEHASH_LANE_INLINE void reduceLanes(LaneElement<V, 9>& r, const LaneProduct<V, 9>& p) {
    reduceSmallTailLanes<V, LimbField571, (Limb{1} << 10) | (Limb{1} << 5) | (Limb{1} << 2) | 1>(r, p);
}

// x^409 + x^87 + 1: H g = H + H x^87 by shifts, then bits 409 .. 494 once
// more.
template <class V>
CURVEHASH_LANE_INLINE void reduceLanes(LaneElement<V, 7>& r, const LaneProduct<V, 7>& p) {
    using Reg = typename V::Reg;
    constexpr unsigned M = 409;
    constexpr unsigned topPair = 3;
    const Reg lowMask = V::perLane((Limb{1} << (M % 64)) - 1, 0);

    Reg high[4], up[4], down[4];
#pragma GCC unroll 4
    for (unsigned q = 0; q < 4; ++q) {
        high[q] = highPairOf<V, M, 7>(p, q);
        up[q] = V::template shiftLeft<23>(high[q]);    // h_j << 23 into limb j + 1
        down[q] = V::template shiftRight<41>(high[q]);  // h_j >> 41 into limb j + 2
    }
#pragma GCC unroll 4
    for (unsigned q = 0; q < 4; ++q) {
        Reg v = q < topPair ? p.pair[q] : V::andOf(p.pair[q], lowMask);
        v = V::xorOf(v, high[q]);
        if (q > 0) {
            v = xor3<V>(v, down[q - 1], V::straddle(up[q], up[q - 1]));
        } else {
            v = V::xorOf(v, V::lowToHigh(up[0]));
        }
        r.pair[q] = v;
    }
    const Reg top = r.pair[topPair];
    const Reg t = V::xorOf(V::template shiftRight<25>(top), V::template shiftLeft<39>(V::highToLow(top)));
    const Reg tUp = V::template shiftLeft<23>(t);
    r.pair[0] = xor3<V>(r.pair[0], t, V::lowToHigh(tUp));
    r.pair[1] = xor3<V>(r.pair[1], V::highToLow(tUp), V::template shiftRight<41>(t));
    r.pair[topPair] = V::andOf(top, lowMask);
}

// ---- Entry points on lane groups -----------------------------------------------------

// Every register of a group is loaded before any is stored, so out may be
// an operand.
template <class V, unsigned N>
CURVEHASH_LANE_TARGET void mulGroups(LaneGroup* out, const LaneGroup* a, const LaneGroup* b, std::size_t groups) {
    for (std::size_t g = 0; g < groups; ++g) {
#pragma GCC unroll 2
        for (unsigned part = 0; part < laneCount / V::lanes; ++part) {
            LaneElement<V, N> x, y, r;
            loadLanes(x, a[g], part);
            loadLanes(y, b[g], part);
            LaneProduct<V, N> p;
            multiplyLanes(p, x, y);
            reduceLanes(r, p);
            storeLanes(out[g], part, r);
        }
    }
}

template <class V, unsigned N>
CURVEHASH_LANE_TARGET void squareGroups(LaneGroup* out, const LaneGroup* a, std::size_t groups) {
    for (std::size_t g = 0; g < groups; ++g) {
#pragma GCC unroll 2
        for (unsigned part = 0; part < laneCount / V::lanes; ++part) {
            LaneElement<V, N> x, r;
            loadLanes(x, a[g], part);
            LaneProduct<V, N> p;
            squareLanes(p, x);
            reduceLanes(r, p);
            storeLanes(out[g], part, r);
        }
    }
}

// The lane routines of one primitive set, by field.
template <class V>
struct LaneRoutines {
    CURVEHASH_LANE_TARGET static void mul(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b,
                                          std::size_t groups) {
        switch (field) {
            case FieldId::b283: mulGroups<V, 5>(out, a, b, groups); break;
            case FieldId::b409: mulGroups<V, 7>(out, a, b, groups); break;
            case FieldId::b571: mulGroups<V, 9>(out, a, b, groups); break;
        }
    }
    CURVEHASH_LANE_TARGET static void square(LaneGroup* out, FieldId field, const LaneGroup* a, std::size_t groups) {
        switch (field) {
            case FieldId::b283: squareGroups<V, 5>(out, a, groups); break;
            case FieldId::b409: squareGroups<V, 7>(out, a, groups); break;
            case FieldId::b571: squareGroups<V, 9>(out, a, groups); break;
        }
    }
};

}  // namespace
}  // namespace curvehash::clmul
