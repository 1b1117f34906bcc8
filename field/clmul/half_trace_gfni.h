// The half-trace of eight elements at once with GF2P8AFFINEQB.
//
// Eight elements are turned into columns first: column j is a qword that
// holds byte j of each of the eight elements, one per byte, and a register
// holds eight (or four) consecutive columns. The half-trace (of an element
// with bit 0 cleared) is linear: output byte i is the sum over input bytes j
// of block (i, j) of its bit matrix times byte j, an 8x8 bit matrix times a
// byte, which is what GF2P8AFFINEQB does for each byte of a qword with the
// qword's own matrix. Column j broadcast to every qword, against a register
// of the blocks (i, j) for eight (or four) consecutive i, gives those output
// bytes' shares for all eight elements; their sum over j is the result in
// column form, turned back into elements at the end.
//
// For B-409 and B-571 (LimbField::blockMatrixOfOddBits) the even bits are
// folded down first, as in the one-element kernels, which halves the matrix:
// with u = o + e^2, o the odd bits and e the even bits moved to half their
// position, H(u) = H(o + e) + e (e has no bit where the trace is 1),
// repeated until no even bit is left; then the odd bits are gathered (bit k
// is exponent 2k + 1) and go through the matrix, and the e's are added to
// the sum. Moving bits to half their position is a bit gather within bytes:
// columns 2c and 2c + 1 paired, one GF2P8AFFINEQB with a fixed matrix for
// each half of column c. The folding steps depend on each other, so two
// blocks of eight are worked on side by side where there are four groups.
// B-571 then takes 36 gathered columns times 9 zmm block groups, 324
// instructions for 8 elements, against 648 unfolded.
//
// A translation unit defines CURVEHASH_GFNI_TARGET (the target attribute of
// every function here), includes this file once, and supplies a primitive
// set V:
//
//   Reg                         the register type
//   limbs                       qwords (columns) per register: 8 or 4
//   passLimit                   sum registers kept in registers at a time
//   zero(), set1(x), broadcast(p)
//                               p: one Limb, set in every qword
//   load(p), store(p, v)        one register of Limbs (aligned)
//   affine(columns, blocks)     GF2P8AFFINEQB
//   xorOf(a, b), andOf(a, b), xor3(a, b, c)
//   evenLimbs(a, b), oddLimbs(a, b)
//                               the even (odd) qwords of a, then those of b
//   toColumns<Pairs>(columns, first, second)
//                               columns[j] <- column j, j < 16 Pairs, of the
//                               eight elements of LaneGroups first and
//                               second (second may be null: four elements,
//                               the other four taken as zero); any order of
//                               the elements within a column, the same as
//                               fromColumns undoes
//   fromColumns<Pairs>(first, second, sums)
//                               the inverse: sums[k] holds the columns of
//                               output bytes limbs k to limbs k + limbs - 1;
//                               second may be null (not written)
#ifndef CURVEHASH_GFNI_TARGET
#error "define CURVEHASH_GFNI_TARGET before including half_trace_gfni.h"
#endif

#include <cstddef>

#include "field/clmul/clmul_fields.h"
#include "field/clmul/half_trace_chunk_tables.h"
#include "field/field_id.h"
#include "field/field_lanes.h"

#define CURVEHASH_GFNI_INLINE CURVEHASH_GFNI_TARGET inline __attribute__((always_inline))

namespace curvehash::clmul {
namespace {

template <class Field>
CURVEHASH_GFNI_INLINE const Limb* halfTraceBlockMatrix() {
    if constexpr (Field::m == 283) return halfTraceBlockMatrix283;
    if constexpr (Field::m == 409) return halfTraceBlockMatrix409;
    if constexpr (Field::m == 571) return halfTraceBlockMatrix571;
}

// GF2P8AFFINEQB's matrix that moves bits Parity, Parity + 2, Parity + 4 and
// Parity + 6 of a byte to bits 0 to 3 (high: 4 to 7), the others to zero.
// Output bit r is the parity of matrix byte 7 - r ANDed with the input.
constexpr Limb halvingMatrix(unsigned parity, bool high) {
    Limb matrix = 0;
    for (unsigned k = 0; k < 4; ++k) matrix |= Limb{1} << (8 * (7 - (k + (high ? 4 : 0))) + 2 * k + parity);
    return matrix;
}

constexpr Limb oddBitsOfBytes = 0xAAAAAAAAAAAAAAAAu;

// Registers 0 to Count - 1 of columns c from the column pairs (2c, 2c + 1)
// of `from`: the bits of parity Parity of each pair's two bytes, moved to
// half their position within the pair, so bit p of the element to bit
// p / 2.
template <class V, unsigned Parity, unsigned Count>
CURVEHASH_GFNI_INLINE void halveColumns(typename V::Reg* out, const typename V::Reg* from) {
    const typename V::Reg low = V::set1(halvingMatrix(Parity, false)), high = V::set1(halvingMatrix(Parity, true));
#pragma GCC unroll 10
    for (unsigned s = 0; s < Count; ++s)
        out[s] = V::xorOf(V::affine(V::evenLimbs(from[2 * s], from[2 * s + 1]), low),
                          V::affine(V::oddLimbs(from[2 * s], from[2 * s + 1]), high));
}

// Registers that hold the bits 0 to `top` of the columns.
template <class V>
constexpr unsigned registersUpTo(unsigned top) {
    return top / 8 / V::limbs + 1;
}

// One step of the fold, for u's even bits up to Even (none at 0): u <- o + e
// and folded <- folded + e; then the next, while an even bit above 0 can be
// left. Bit 0 is clear throughout.
template <class V, unsigned Even>
CURVEHASH_GFNI_INLINE void foldEvenBits(typename V::Reg* u, typename V::Reg* folded) {
    if constexpr (Even >= 2) {
        constexpr unsigned inputs = (registersUpTo<V>(Even) + 1) / 2 * 2;
        constexpr unsigned halves = inputs / 2;
        typename V::Reg e[halves];
        halveColumns<V, 0, halves>(e, u);
        const typename V::Reg odd = V::set1(oddBitsOfBytes);
#pragma GCC unroll 20
        for (unsigned t = 0; t < inputs; ++t) u[t] = V::andOf(u[t], odd);
#pragma GCC unroll 20
        for (unsigned t = 0; t < halves; ++t) {
            u[t] = V::xorOf(u[t], e[t]);
            folded[t] = V::xorOf(folded[t], e[t]);
        }
        foldEvenBits<V, (Even / 2) & ~1u>(u, folded);
    }
}

// Sum registers First to First + Count - 1 over all columns of the matrix,
// two per step (every field has an even number of them), from `start`.
template <class V, class Field, unsigned First, unsigned Count>
CURVEHASH_GFNI_INLINE void sumColumns(typename V::Reg* sums, const Limb* columns, const typename V::Reg* start) {
    static_assert(Field::blockColumns % 2 == 0);
    constexpr std::size_t columnLimbs = std::size_t{Field::blockRowGroups} * 8;
    const Limb* blocks = halfTraceBlockMatrix<Field>();
    typename V::Reg acc[Count];
#pragma GCC unroll 20
    for (unsigned r = 0; r < Count; ++r) acc[r] = start[First + r];
    for (unsigned j = 0; j < Field::blockColumns; j += 2) {
        const typename V::Reg even = V::broadcast(columns + j), odd = V::broadcast(columns + j + 1);
        const Limb* evenBlocks = blocks + j * columnLimbs + First * V::limbs;
        const Limb* oddBlocks = evenBlocks + columnLimbs;
#pragma GCC unroll 20
        for (unsigned r = 0; r < Count; ++r)
            acc[r] = V::xor3(acc[r], V::affine(even, V::load(evenBlocks + r * V::limbs)),
                             V::affine(odd, V::load(oddBlocks + r * V::limbs)));
    }
#pragma GCC unroll 20
    for (unsigned r = 0; r < Count; ++r) sums[First + r] = acc[r];
}

// Sum registers from First on, in as few passes over the columns as keep at
// most passLimit of them at a time, shared out evenly.
template <class V, class Field, unsigned First, unsigned Total>
CURVEHASH_GFNI_INLINE void sumAllColumns(typename V::Reg* sums, const Limb* columns, const typename V::Reg* start) {
    constexpr unsigned passes = (Total - First + V::passLimit - 1) / V::passLimit;
    constexpr unsigned count = (Total - First + passes - 1) / passes;
    sumColumns<V, Field, First, count>(sums, columns, start);
    if constexpr (First + count < Total) sumAllColumns<V, Field, First + count, Total>(sums, columns, start);
}

// Eight elements: groups in0 and in1 (in1 may be null) into first and second.
struct EightElements {
    LaneGroup* first;
    LaneGroup* second;
    const LaneGroup* in0;
    const LaneGroup* in1;
};

// Each step for all Count blocks of eight before the next step, so that
// their dependency chains overlap.
template <class V, class Field, unsigned Count>
CURVEHASH_GFNI_INLINE void halfTraceBlocks(const EightElements* blocks) {
    constexpr unsigned pairs = (Field::limbs + 1) / 2;
    constexpr unsigned total = 16 * pairs / V::limbs;  // registers of an element's columns
    // The result's registers, up to the spare limb of the last pair: those
    // past the field's bytes stay zero.
    constexpr unsigned used = Field::blockRowGroups * 8 / V::limbs;
    alignas(64) Limb columns[Count][16 * pairs];
    typename V::Reg start[Count][total];
#pragma GCC unroll 2
    for (unsigned b = 0; b < Count; ++b) {
        V::template toColumns<pairs>(columns[b], *blocks[b].in0, blocks[b].in1);
        columns[b][0] &= ~Limb{0x0101010101010101u};  // bit 0 is not read
#pragma GCC unroll 20
        for (unsigned t = 0; t < total; ++t) start[b][t] = V::zero();
    }
    if constexpr (Field::blockMatrixOfOddBits) {
        constexpr unsigned gathered = (Field::oddBytes + V::limbs - 1) / V::limbs;
        static_assert(2 * gathered <= total && (registersUpTo<V>(Field::m - 1) + 1) / 2 * 2 <= total);
        typename V::Reg u[Count][total];
#pragma GCC unroll 2
        for (unsigned b = 0; b < Count; ++b)
#pragma GCC unroll 20
            for (unsigned t = 0; t < total; ++t) u[b][t] = V::load(columns[b] + t * V::limbs);
#pragma GCC unroll 2
        for (unsigned b = 0; b < Count; ++b) foldEvenBits<V, Field::m - 1>(u[b], start[b]);
        // The gathered odd bits take the place of the columns.
#pragma GCC unroll 2
        for (unsigned b = 0; b < Count; ++b) {
            typename V::Reg odd[gathered];
            halveColumns<V, 1, gathered>(odd, u[b]);
#pragma GCC unroll 10
            for (unsigned s = 0; s < gathered; ++s) V::store(columns[b] + s * V::limbs, odd[s]);
        }
    }
#pragma GCC unroll 2
    for (unsigned b = 0; b < Count; ++b) {
        typename V::Reg sums[total];
        sumAllColumns<V, Field, 0, used>(sums, columns[b], start[b]);
#pragma GCC unroll 8
        for (unsigned k = used; k < total; ++k) sums[k] = V::zero();
        V::template fromColumns<pairs>(blocks[b].first, blocks[b].second, sums);
    }
}

// Four groups at a time, then two or one. Every input group is read before
// its result is written, so out may be in.
template <class V, class Field>
CURVEHASH_GFNI_INLINE void halfTraceGroups(LaneGroup* out, const LaneGroup* in, std::size_t groups) {
    std::size_t g = 0;
    for (; g + 4 <= groups; g += 4) {
        const EightElements blocks[2] = {{&out[g], &out[g + 1], &in[g], &in[g + 1]},
                                         {&out[g + 2], &out[g + 3], &in[g + 2], &in[g + 3]}};
        halfTraceBlocks<V, Field, 2>(blocks);
    }
    for (; g < groups; g += 2) {
        const bool pair = g + 1 < groups;
        const EightElements block{&out[g], pair ? &out[g + 1] : nullptr, &in[g], pair ? &in[g + 1] : nullptr};
        halfTraceBlocks<V, Field, 1>(&block);
    }
}

template <class V>
CURVEHASH_GFNI_INLINE void halfTraceLanes(LaneGroup* out, FieldId field, const LaneGroup* in, std::size_t groups) {
    switch (field) {
        case FieldId::b283: halfTraceGroups<V, LimbField283>(out, in, groups); break;
        case FieldId::b409: halfTraceGroups<V, LimbField409>(out, in, groups); break;
        case FieldId::b571: halfTraceGroups<V, LimbField571>(out, in, groups); break;
    }
}

}  // namespace
}  // namespace curvehash::clmul
