// Field kernels on 64-bit limbs held in SSE registers, for one instruction
// set. A translation unit defines CURVEHASH_CLMUL_TARGET (the target
// attribute of every function here) and then includes this file once; the
// code lands in an unnamed namespace, so each unit gets its own copy built
// for its own instructions and nothing with external linkage is compiled
// with them.
//
// Layout: an element of N limbs is held as (N + 1) / 2 "pairs" (Vec128, limb
// 2q in the low half of pair q). N is odd for all three fields; the spare
// top half of the last pair is not part of the element and no kernel reads
// it (it is zero after a load or a reduction, and may hold anything after a
// table lookup). A double-length product of N limbs a side is held as N
// pairs (2N limbs).
#ifndef CURVEHASH_CLMUL_TARGET
#error "define CURVEHASH_CLMUL_TARGET before including clmul_kernels.h"
#endif

#include <cstring>
#include <utility>

#include "field/clmul/clmul_fields.h"
#include "field/clmul/half_trace_chunk_tables.h"
#include "field/clmul/multi_square_tables.h"
#include "field/field_id.h"
#include "field/field_routines.h"
#include "field/lanes_one_by_one.h"
#include "field/word.h"

#define CURVEHASH_CLMUL_INLINE CURVEHASH_CLMUL_TARGET inline __attribute__((always_inline))

#include "field/clmul/vector128.h"

#ifndef CURVEHASH_CLMUL_PEXT
#define CURVEHASH_CLMUL_PEXT 0
#endif

namespace curvehash::clmul {
namespace {

template <unsigned N>
struct Element {
    static constexpr unsigned pairs = (N + 1) / 2;
    Vec128 pair[pairs];
};

template <unsigned N>
struct Product {
    Vec128 pair[N];
};

// ---- Moving an element between the caller's Words and registers -----------
//
// `Bytes` is the element's size in the caller's storage (wordCount Words);
// exactly those bytes are read or written, whatever the word width.

template <unsigned N, std::size_t Bytes>
CURVEHASH_CLMUL_INLINE void loadElement(Element<N>& e, const Word* src) {
    static_assert(Bytes <= 8 * N && Bytes + 8 > 8 * N && Bytes % 4 == 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(src);
#pragma GCC unroll 8
    for (unsigned q = 0; q < Element<N>::pairs; ++q) {
        const std::size_t at = 16 * q;
        if (at + 16 <= Bytes) {
            e.pair[q] = load128(bytes + at);
        } else if (at + 8 == Bytes) {
            e.pair[q] = load64(bytes + at);
        } else {
            static_assert(Bytes % 16 == 4 || Bytes % 16 == 8 || Bytes % 16 == 0);
            std::uint32_t last;
            std::memcpy(&last, bytes + at, 4);
            e.pair[q] = fromLow32(last);
        }
    }
}

template <unsigned N, std::size_t Bytes>
CURVEHASH_CLMUL_INLINE void storeElement(Word* dst, const Element<N>& e) {
    auto* bytes = reinterpret_cast<unsigned char*>(dst);
#pragma GCC unroll 8
    for (unsigned q = 0; q < Element<N>::pairs; ++q) {
        const std::size_t at = 16 * q;
        if (at + 16 <= Bytes) {
            store128(bytes + at, e.pair[q]);
        } else if (at + 8 == Bytes) {
            store64(bytes + at, e.pair[q]);
        } else {
            const auto last = low32(e.pair[q]);
            std::memcpy(bytes + at, &last, 4);
        }
    }
}

// ---- Small helpers ----------------------------------------------------------

// Selector bit 0 picks the limb of a, bit 4 the limb of b.
template <int Selector>
CURVEHASH_CLMUL_INLINE Vec128 clmul(Vec128 a, Vec128 b) {
    return carrylessProduct<Selector>(a, b);
}

CURVEHASH_CLMUL_INLINE Vec128 xor3(Vec128 a, Vec128 b, Vec128 c) {
    return xor128(xor128(a, b), c);
}

// The limbs (lo.high, hi.low): a pair straddling two neighbouring pairs.
CURVEHASH_CLMUL_INLINE Vec128 straddle(Vec128 hi, Vec128 lo) { return straddleLimbs(hi, lo); }

// Turn acc[t] (a 128-bit partial product at limb offset t, t = 0 .. 2N - 2)
// into the pairs of the 2N-limb product.
template <unsigned N>
CURVEHASH_CLMUL_INLINE void gatherProduct(Product<N>& p, const Vec128 (&acc)[2 * N - 1]) {
#pragma GCC unroll 20
    for (unsigned q = 0; q < N; ++q) {
        Vec128 v = acc[2 * q];
        if (q > 0) v = xor128(v, highLimbDown(acc[2 * q - 1]));
        if (2 * q + 1 < 2 * N - 1) v = xor128(v, lowLimbUp(acc[2 * q + 1]));
        p.pair[q] = v;
    }
}

// The operands interleaved limb by limb: u[i] = (a_i, b_i), so that one
// carry-less multiply of (u[i] ^ u[j]) by itself gives (a_i+a_j)(b_i+b_j).
template <unsigned N>
CURVEHASH_CLMUL_INLINE void interleave(Vec128 (&u)[N], const Element<N>& a, const Element<N>& b) {
#pragma GCC unroll 10
    for (unsigned q = 0; q < Element<N>::pairs; ++q) {
        u[2 * q] = interleaveLowLimbs(a.pair[q], b.pair[q]);
        if (2 * q + 1 < N) u[2 * q + 1] = interleaveHighLimbs(a.pair[q], b.pair[q]);
    }
}

// The diagonal part of the one-level Karatsuba product: with D_i = a_i b_i,
// offset t collects D_i for every i in [max(0, t - N + 1), min(t, N - 1)],
// read off prefix sums. `diagonal` holds D_0 .. D_(N-1).
template <unsigned N>
CURVEHASH_CLMUL_INLINE void spreadDiagonal(Vec128 (&acc)[2 * N - 1], const Vec128 (&diagonal)[N]) {
    Vec128 prefix[N + 1];
    prefix[0] = zero128();
#pragma GCC unroll 10
    for (unsigned i = 0; i < N; ++i) prefix[i + 1] = xor128(prefix[i], diagonal[i]);
#pragma GCC unroll 20
    for (unsigned t = 0; t < 2 * N - 1; ++t)
        acc[t] = t < N ? prefix[t + 1] : xor128(prefix[N], prefix[t - N + 1]);
}

// ---- Products -----------------------------------------------------------------

// One-level Karatsuba over all limb pairs: a_i b_j + a_j b_i is
// (a_i + a_j)(b_i + b_j) + D_i + D_j, so N(N + 1) / 2 carry-less multiplies
// replace N^2 (15, 28, 45 instead of 25, 49, 81).
template <unsigned N>
CURVEHASH_CLMUL_INLINE void multiplyKaratsuba128(Product<N>& p, const Element<N>& a, const Element<N>& b) {
    Vec128 u[N];
    interleave(u, a, b);
    Vec128 diagonal[N];
#pragma GCC unroll 10
    for (unsigned i = 0; i < N; ++i) diagonal[i] = clmul<0x10>(u[i], u[i]);
    Vec128 acc[2 * N - 1];
    spreadDiagonal(acc, diagonal);
#pragma GCC unroll 10
    for (unsigned i = 0; i < N; ++i)
#pragma GCC unroll 10
        for (unsigned j = i + 1; j < N; ++j) {
            const Vec128 sum = xor128(u[i], u[j]);
            acc[i + j] = xor128(acc[i + j], clmul<0x10>(sum, sum));
        }
    gatherProduct(p, acc);
}

// The square of a polynomial over GF(2) spreads bit i to bit 2i: two nibble
// lookups per byte, interleaved.
template <unsigned N>
CURVEHASH_CLMUL_INLINE void spreadSquare(Product<N>& p, const Element<N>& a) {
    const Vec128 table = load128(nibbleSpread.data());
    const Vec128 lowNibbles = splatBytes(0x0F);
#pragma GCC unroll 10
    for (unsigned q = 0; q < Element<N>::pairs; ++q) {
        const Vec128 x = a.pair[q];
        const Vec128 low = lookupBytes(table, and128(x, lowNibbles));
        const Vec128 high = lookupBytes(table, highNibbles(x));
        p.pair[2 * q] = lowBytesInterleaved(low, high);
        if (2 * q + 1 < N) p.pair[2 * q + 1] = highBytesInterleaved(low, high);
    }
}

// ---- Reduction -----------------------------------------------------------------
//
// With f = x^m + g, a product P = L + H x^m (L below x^m) is congruent to
// L + H g. H is lifted out of P with 64-bit shifts, H g is formed and
// added, and the few bits of that sum at m and above are folded once more.
// m lies in an even limb (4, 6, 8) for all three fields, so the pairs of H
// start at a pair boundary of P.

// Pair q of H = P >> m, for a product with N pairs; P's top bit is 2m - 2, so
// H has m - 1 bits.
template <unsigned M, unsigned N>
CURVEHASH_CLMUL_INLINE Vec128 highPair(const Product<N>& p, unsigned q) {
    constexpr unsigned topPair = M / 128;
    constexpr unsigned r = M % 64;
    static_assert((M / 64) % 2 == 0, "m must lie in an even limb");
    const Vec128 lo = p.pair[topPair + q];
    const Vec128 hi = topPair + q + 1 < N ? p.pair[topPair + q + 1] : zero128();
    return or128(shiftLimbsRight(lo, r), shiftLimbsLeft(straddle(hi, lo), 64 - r));
}

// f = x^M + g with g a single limb of low degree (x^283 + x^12 + x^7 + x^5 + 1,
// x^571 + x^10 + x^5 + x^2 + 1): H g is one carry-less multiply per limb of H.
template <class Field, Limb G>
CURVEHASH_CLMUL_INLINE void reduceSmallTail(Element<Field::limbs>& r, const Product<Field::limbs>& p) {
    constexpr unsigned N = Field::limbs;
    constexpr unsigned M = Field::m;
    constexpr unsigned topPair = M / 128;
    constexpr unsigned highLimbs = (M - 1 + 63) / 64;  // H has m - 1 bits
    constexpr unsigned highPairs = (highLimbs + 1) / 2;
    static_assert(Element<N>::pairs == topPair + 1);
    static_assert(highPairs == Element<N>::pairs);
    const Vec128 g = fromLimbs(0, G);
    const Vec128 lowMask = fromLimbs(0, (Limb{1} << (M % 64)) - 1);

    // Even limbs of H times g land on pair boundaries; odd ones straddle two.
    Vec128 even[highPairs], odd[highPairs];
#pragma GCC unroll 10
    for (unsigned q = 0; q < highPairs; ++q) {
        const Vec128 h = highPair<M, N>(p, q);
        even[q] = clmul<0x00>(h, g);
        odd[q] = 2 * q + 1 < highLimbs ? clmul<0x01>(h, g) : zero128();
    }
#pragma GCC unroll 10
    for (unsigned q = 0; q < Element<N>::pairs; ++q) {
        Vec128 v = q < topPair ? p.pair[q] : and128(p.pair[q], lowMask);
        v = xor3(v, even[q], lowLimbUp(odd[q]));
        if (q > 0) v = xor128(v, highLimbDown(odd[q - 1]));
        r.pair[q] = v;
    }
    // H g reaches a little past x^m: fold those few bits (at most the degree
    // of g) once more; t g then lies within limb 0.
    const Vec128 top = r.pair[topPair];
    const Vec128 t = or128(shiftLimbsRight(top, M % 64),
                                   shiftLimbsLeft(highLimbDown(top), 64 - M % 64));
    r.pair[0] = xor128(r.pair[0], clmul<0x00>(t, g));
    r.pair[topPair] = and128(top, lowMask);
}

template <unsigned... E>
constexpr Limb polyLimb() {
    return ((Limb{1} << E) | ...);
}

CURVEHASH_CLMUL_INLINE void reduce(Element<5>& r, const Product<5>& p) {
    reduceSmallTail<LimbField283, polyLimb<12, 7, 5, 0>()>(r, p);
}

CURVEHASH_CLMUL_INLINE void reduce(Element<9>& r, const Product<9>& p) {
    reduceSmallTail<LimbField571, polyLimb<10, 5, 2, 0>()>(r, p);
}

// x^409 + x^87 + 1: H g = H + H x^87, two shifts per limb of H. H x^87 reaches
// bit 494, so a second, shorter round folds bits 409 .. 494.
CURVEHASH_CLMUL_INLINE void reduce(Element<7>& r, const Product<7>& p) {
    constexpr unsigned M = 409;
    constexpr unsigned topPair = 3;
    const Vec128 lowMask = fromLimbs(0, (Limb{1} << (M % 64)) - 1);

    Vec128 high[4], up[4], down[4];
#pragma GCC unroll 4
    for (unsigned q = 0; q < 4; ++q) {
        high[q] = highPair<M, 7>(p, q);
        up[q] = shiftLimbsLeft(high[q], 23);    // h_j << 23 into limb j + 1
        down[q] = shiftLimbsRight(high[q], 41);  // h_j >> 41 into limb j + 2
    }
#pragma GCC unroll 4
    for (unsigned q = 0; q < 4; ++q) {
        Vec128 v = q < topPair ? p.pair[q] : and128(p.pair[q], lowMask);
        v = xor128(v, high[q]);
        if (q > 0) {
            v = xor3(v, down[q - 1], straddle(up[q], up[q - 1]));
        } else {
            v = xor128(v, lowLimbUp(up[0]));
        }
        r.pair[q] = v;
    }
    // Bits 409 .. 494 (t0 in the low limb, t1 in the high one) once more.
    const Vec128 top = r.pair[topPair];
    const Vec128 t = or128(shiftLimbsRight(top, 25), shiftLimbsLeft(highLimbDown(top), 39));
    const Vec128 tUp = shiftLimbsLeft(t, 23);
    r.pair[0] = xor3(r.pair[0], t, lowLimbUp(tUp));
    r.pair[1] = xor3(r.pair[1], highLimbDown(tUp), shiftLimbsRight(t, 41));
    r.pair[topPair] = and128(top, lowMask);
}

// ---- Multi-squaring by table ------------------------------------------------------

template <class Field>
CURVEHASH_CLMUL_INLINE const Limb* multiSquareTable(std::size_t index) {
    if constexpr (Field::m == 283) return multiSquareTables283[index];
    if constexpr (Field::m == 409) return multiSquareTables409[index];
    if constexpr (Field::m == 571) return multiSquareTables571[index];
}

// Sum of table rows in SSE registers: each row is read as (N + 1) / 2 pairs,
// so the spare half of the last one picks up the next row's first limb (or
// the table's spare Limb).
template <unsigned N>
struct RowSum128 {
    static constexpr unsigned pairs = Element<N>::pairs;
    Vec128 acc[pairs];

    CURVEHASH_CLMUL_INLINE RowSum128() {
#pragma GCC unroll 10
        for (auto& v : acc) v = zero128();
    }
    CURVEHASH_CLMUL_INLINE void add(const Limb* row) {
#pragma GCC unroll 10
        for (unsigned q = 0; q < pairs; ++q)
            acc[q] = xor128(acc[q], load128(row + 2 * q));
    }
    CURVEHASH_CLMUL_INLINE void result(Element<N>& out) const {
#pragma GCC unroll 10
        for (unsigned q = 0; q < pairs; ++q) out.pair[q] = acc[q];
    }
};

// The limbs of an element in memory, for table lookups by their chunks.
template <unsigned N>
CURVEHASH_CLMUL_INLINE void spillLimbs(Limb (&limbs)[2 * Element<N>::pairs], const Element<N>& a) {
#pragma GCC unroll 10
    for (unsigned q = 0; q < Element<N>::pairs; ++q)
        store128(limbs + 2 * q, a.pair[q]);
}

// ---- Half-trace by table ------------------------------------------------------------

template <class Field>
CURVEHASH_CLMUL_INLINE const Limb* halfTraceChunkTable() {
    if constexpr (Field::m == 283) return halfTraceChunkTable283;
    if constexpr (Field::m == 409) return halfTraceChunkTable409;
    if constexpr (Field::m == 571) return halfTraceChunkTable571;
}

// Adds to `sum` one row per Bits-bit chunk (4 or 8) of the first `chunks`
// chunks of `limbs`, lowest first, from a chunk table: 2^Bits rows of N
// limbs for each chunk position.
template <unsigned N, unsigned Bits, class RowSum>
CURVEHASH_CLMUL_INLINE void addChunkRowsOf(RowSum& sum, const Limb* table, const Limb* limbs, unsigned chunks) {
    constexpr unsigned perLimb = 64 / Bits;
    const Limb* block = table;
    for (unsigned w = 0; perLimb * w < chunks; ++w) {
        Limb limb = limbs[w];
        const unsigned here = chunks - perLimb * w < perLimb ? chunks - perLimb * w : perLimb;
#pragma GCC unroll 16
        for (unsigned c = 0; c < here; ++c) {
            sum.add(block + (limb & ((Limb{1} << Bits) - 1)) * N);
            limb >>= Bits;
            block += (std::size_t{1} << Bits) * N;
        }
    }
}

// out <- L(a) for a linear map L given by a table of Bits-bit chunks (4:
// LimbField::tableLimbs, 8: LimbField::byteTableLimbs): the sum of one table
// row per chunk of a.
template <class Field, unsigned Bits, class RowSum>
CURVEHASH_CLMUL_INLINE void applyTableOfChunks(Element<Field::limbs>& out, const Element<Field::limbs>& a,
                                               const Limb* table) {
    constexpr unsigned N = Field::limbs;
    alignas(16) Limb limbs[2 * Element<N>::pairs];
    spillLimbs(limbs, a);
    RowSum sum;
    addChunkRowsOf<N, Bits>(sum, table, limbs, (Field::m + Bits - 1) / Bits);
    sum.result(out);
}

// out <- a^(2^Length).
template <class Field, unsigned Length, class RowSum>
CURVEHASH_CLMUL_INLINE void multiSquareByTable(Element<Field::limbs>& out, const Element<Field::limbs>& a) {
    applyTableOfChunks<Field, 4, RowSum>(out, a, multiSquareTable<Field>(multiSquareTableIndex<Field>(Length)));
}

template <class Field>
CURVEHASH_CLMUL_INLINE const Limb* halfTraceOddTable() {
    if constexpr (Field::m == 409) return halfTraceOddTable409;
    if constexpr (Field::m == 571) return halfTraceOddTable571;
}

// Bits 0, 2, 4, ... of a limb gathered into its low 32 bits: one PEXT where
// the unit has BMI2 (CURVEHASH_CLMUL_PEXT, set by the unit).
CURVEHASH_CLMUL_INLINE Limb gatherEvenBits(Limb x) {
#if CURVEHASH_CLMUL_PEXT
    return _pext_u64(x, 0x5555555555555555u);
#endif
    x &= 0x5555555555555555u;
    x = (x | (x >> 1)) & 0x3333333333333333u;
    x = (x | (x >> 2)) & 0x0F0F0F0F0F0F0F0Fu;
    x = (x | (x >> 4)) & 0x00FF00FF00FF00FFu;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFu;
    return (x | (x >> 16)) & 0x00000000FFFFFFFFu;
}

// out <- H(a with bit 0 cleared), by folding the even bits down and one
// table row per byte of the odd bits.
//
// Split v = o + e^2, o the odd-position bits and e the even-position bits
// gathered (bit j of e is bit 2j of v). H(e^2) = H(e)^2 = H(e) + e + Tr(e),
// and e has bits only at 1 .. n (bit 0 is clear), where the trace is 0, so
// H(v) = H(o + e) + e. o + e has even bits only below n: folding again
// halves their range, until no even bit is left. The odd bits that remain,
// gathered, index a chunk table of (m - 1) / 2 bits, half the rows of a
// table of all m bits with chunks of the same size.
template <class Path, class Field>
CURVEHASH_CLMUL_INLINE void halfTraceByFolding(Element<Field::limbs>& out, const Element<Field::limbs>& a) {
    constexpr unsigned N = Field::limbs;
    alignas(16) Limb v[2 * Element<N>::pairs];
    spillLimbs(v, a);
    v[0] &= ~Limb{1};
    Limb z[N] = {};
    for (unsigned live = N;;) {  // limbs that may hold even bits
        Limb e[N] = {};
        Limb any = 0;
        for (unsigned j = 0; j < live; ++j) {
            const Limb gathered = gatherEvenBits(v[j]);
            e[j / 2] |= gathered << (32 * (j % 2));
            any |= gathered;
            v[j] &= 0xAAAAAAAAAAAAAAAAu;
        }
        if (any == 0) break;
        live = (live + 1) / 2;
        for (unsigned j = 0; j < live; ++j) {
            v[j] ^= e[j];
            z[j] ^= e[j];
        }
    }
    // The odd bits gathered: bit k is bit 2k + 1 of v.
    constexpr unsigned oddLimbs = (Field::oddBits + 63) / 64;
    Limb odd[oddLimbs + 1] = {};
    for (unsigned j = 0; j < N; ++j) odd[j / 2] |= gatherEvenBits(v[j] >> 1) << (32 * (j % 2));

    typename Path::template RowSum<N> sum;
    addChunkRowsOf<N, Field::oddChunkBits>(sum, halfTraceOddTable<Field>(), odd, Field::oddChunks);
    sum.result(out);
#pragma GCC unroll 10
    for (unsigned q = 0; q < Element<N>::pairs; ++q) {
        const Limb high = 2 * q + 1 < N ? z[2 * q + 1] : 0;
        out.pair[q] = xor128(out.pair[q], fromLimbs(high, z[2 * q]));
    }
}

// out <- H(a with bit 0 cleared). The half-trace is linear: one table row
// per 4-bit chunk of a on the 128-bit path; on the 256-bit path one per
// byte for B-283 (36 rows), and for B-409 and B-571, where PEXT gathers the
// bits, folding and one row per 4-bit chunk of the odd bits (51 and 72
// rows).
template <class Path, class Field>
CURVEHASH_CLMUL_INLINE void halfTraceElement(Element<Field::limbs>& out, const Element<Field::limbs>& a) {
    using RowSum = typename Path::template RowSum<Field::limbs>;
    if constexpr (Path::foldsHalfTrace && Field::m != 283) {
        halfTraceByFolding<Path, Field>(out, a);
        return;
    }
    Element<Field::limbs> even = a;
    even.pair[0] = andNot128(fromLow32(1), even.pair[0]);
    if constexpr (Path::foldsHalfTrace) {
        applyTableOfChunks<Field, 8, RowSum>(out, even, halfTraceByteTable283);
    } else {
        applyTableOfChunks<Field, 4, RowSum>(out, even, halfTraceChunkTable<Field>());
    }
}

// ---- Field operations over a product path ------------------------------------------
//
// A Path supplies multiply(Product<N>&, a, b) and RowSum<N>, the two places
// where wider registers pay.

struct Path128 {
    static constexpr bool foldsHalfTrace = false;
    template <unsigned N>
    CURVEHASH_CLMUL_INLINE static void multiply(Product<N>& p, const Element<N>& a, const Element<N>& b) {
        multiplyKaratsuba128(p, a, b);
    }
    template <unsigned N>
    using RowSum = RowSum128<N>;
};

// Product and reduction, inlined into the single-operation entry points.
template <class Path, unsigned N>
CURVEHASH_CLMUL_INLINE void mulInline(Element<N>& out, const Element<N>& a, const Element<N>& b) {
    Product<N> p;
    Path::multiply(p, a, b);
    reduce(out, p);
}

template <unsigned N>
CURVEHASH_CLMUL_INLINE void squareInline(Element<N>& out, const Element<N>& a) {
    Product<N> p;
    spreadSquare(p, a);
    reduce(out, p);
}

// The same as calls, for the inversion chain, which makes a dozen of each.
template <class Path, unsigned N>
CURVEHASH_CLMUL_TARGET __attribute__((noinline)) void mulElement(Element<N>& out, const Element<N>& a,
                                                                  const Element<N>& b) {
    mulInline<Path>(out, a, b);
}

// x <- x^(2^count), count >= 1, with x in registers throughout.
template <unsigned N>
CURVEHASH_CLMUL_TARGET __attribute__((noinline)) void squareRepeatedly(Element<N>& x, unsigned count) {
    Element<N> v = x;
    for (unsigned i = 0; i < count; ++i) squareInline(v, v);
    x = v;
}

// out <- a^(2^Length): from a table for the long runs, else square by square.
template <class Path, class Field, unsigned Length>
CURVEHASH_CLMUL_INLINE void multiSquare(Element<Field::limbs>& out, const Element<Field::limbs>& a) {
    if constexpr (Length >= multiSquareTableFrom<Field>()) {
        multiSquareByTable<Field, Length, typename Path::template RowSum<Field::limbs>>(out, a);
    } else {
        out = a;
        squareRepeatedly(out, Length);
    }
}

// Doubling step I of the chain, then the increment that may follow it.
template <class Path, class Field, std::size_t I>
CURVEHASH_CLMUL_INLINE void chainStep(Element<Field::limbs>& beta, const Element<Field::limbs>& a) {
    Element<Field::limbs> t;
    multiSquare<Path, Field, doublingLengths<Field>()[I]>(t, beta);
    mulElement<Path>(beta, t, beta);
    if constexpr (incrementsAfter<Field>(I)) {
        t = beta;
        squareRepeatedly(t, 1);
        mulElement<Path>(beta, t, a);
    }
}

template <class Path, class Field, std::size_t... I>
CURVEHASH_CLMUL_INLINE void runChain(Element<Field::limbs>& beta, const Element<Field::limbs>& a,
                                     std::index_sequence<I...>) {
    (chainStep<Path, Field, I>(beta, a), ...);
}

// Itoh-Tsujii: a^-1 = a^(2^m - 2) = (beta_(m-1))^2; 0 maps to 0.
template <class Path, class Field>
CURVEHASH_CLMUL_TARGET void invertElement(Element<Field::limbs>& out, const Element<Field::limbs>& a) {
    Element<Field::limbs> beta = a;
    runChain<Path, Field>(beta, a, std::make_index_sequence<doublingLengths<Field>().size()>{});
    squareRepeatedly(beta, 1);
    out = beta;
}

// ---- Entry points on the caller's Words --------------------------------------------

template <class Field>
inline constexpr std::size_t elementBytes = (Field::m + wordBits - 1) / wordBits * sizeof(Word);

enum class Operation { multiply, square, invert, halfTrace };

// Loads every operand before the result is stored, so out may alias either.
template <Operation Op, class Path, class Field>
CURVEHASH_CLMUL_INLINE void applyToWords(Word* out, const Word* a, const Word* b) {
    constexpr unsigned N = Field::limbs;
    constexpr std::size_t bytes = elementBytes<Field>;
    Element<N> x, result;
    loadElement<N, bytes>(x, a);
    if constexpr (Op == Operation::multiply) {
        Element<N> y;
        loadElement<N, bytes>(y, b);
        mulInline<Path>(result, x, y);
    } else if constexpr (Op == Operation::square) {
        squareInline(result, x);
    } else if constexpr (Op == Operation::invert) {
        invertElement<Path, Field>(result, x);
    } else {
        halfTraceElement<Path, Field>(result, x);
    }
    storeElement<N, bytes>(out, result);
}

template <Operation Op, class Path>
CURVEHASH_CLMUL_INLINE void dispatchWords(Word* out, FieldId field, const Word* a, const Word* b) {
    switch (field) {
        case FieldId::b283: applyToWords<Op, Path, LimbField283>(out, a, b); break;
        case FieldId::b409: applyToWords<Op, Path, LimbField409>(out, a, b); break;
        case FieldId::b571: applyToWords<Op, Path, LimbField571>(out, a, b); break;
    }
}

// A path's four routines as functions of their own, compiled for the unit's
// instruction set, and the routine-table entry that points at them. The call
// through the table is the instruction-set boundary: nothing with the extended
// instructions is inlined into code that runs on any processor.
template <class Path>
struct TargetRoutines {
    CURVEHASH_CLMUL_TARGET static void mul(Word* out, FieldId field, const Word* a, const Word* b) {
        dispatchWords<Operation::multiply, Path>(out, field, a, b);
    }
    CURVEHASH_CLMUL_TARGET static void square(Word* out, FieldId field, const Word* a) {
        dispatchWords<Operation::square, Path>(out, field, a, nullptr);
    }
    CURVEHASH_CLMUL_TARGET static void invert(Word* out, FieldId field, const Word* a) {
        dispatchWords<Operation::invert, Path>(out, field, a, nullptr);
    }
    CURVEHASH_CLMUL_TARGET static void halfTrace(Word* out, FieldId field, Word* a) {
        dispatchWords<Operation::halfTrace, Path>(out, field, a, nullptr);
    }
    static constexpr FieldRoutines table() {
        return {mul, square, invert, halfTrace, lanesMulOneByOne<mul>, lanesSquareOneByOne<square>,
                lanesHalfTraceOneByOne<halfTrace>};
    }
};

}  // namespace
}  // namespace curvehash::clmul
