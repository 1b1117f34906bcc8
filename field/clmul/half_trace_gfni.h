// The half-trace of eight elements at once with GF2P8AFFINEQB.
//
// The half-trace (of an element with bit 0 cleared) is GF(2)-linear, so
// output byte i of an element is the sum over input bytes j of block (i, j)
// of its bit matrix times byte j: an 8x8 bit matrix times a byte, which is
// what GF2P8AFFINEQB does for each byte of a qword, with the qword's own
// matrix. Eight elements are turned into columns first: column j is a
// qword that holds byte j of each of the eight elements, one per byte. A
// register of column j broadcast to every qword, against a register of the
// blocks (i, j) for eight (or four) consecutive i, gives those output bytes'
// shares for all eight elements; their sum over j is the result in column
// form, turned back into elements at the end. B-571: 72 columns times 9
// zmm block groups, 648 instructions for 8 elements.
//
// A translation unit defines CURVEHASH_GFNI_TARGET (the target attribute of
// every function here), includes this file once, and supplies a primitive
// set V:
//
//   Reg                         the register type
//   limbs                       qwords per register (8 or 4), so also the
//                               output bytes a register of the sum holds
//   passLimit                   sum registers kept in registers at a time
//   zero(), broadcast(p)        p: one Limb, set in every qword
//   load(p)                     one register of block matrix (aligned)
//   affine(columns, blocks)     GF2P8AFFINEQB
//   xor3(a, b, c)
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

// Sum registers First to First + Count - 1 over all columns, two columns per
// step (every field has an even number of bytes).
template <class V, class Field, unsigned First, unsigned Count>
CURVEHASH_GFNI_INLINE void sumColumns(typename V::Reg* sums, const Limb* columns) {
    static_assert(Field::bytes % 2 == 0);
    constexpr std::size_t columnLimbs = std::size_t{Field::blockRowGroups} * 8;
    const Limb* blocks = halfTraceBlockMatrix<Field>();
    typename V::Reg acc[Count];
#pragma GCC unroll 20
    for (unsigned r = 0; r < Count; ++r) acc[r] = V::zero();
    for (unsigned j = 0; j < Field::bytes; j += 2) {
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
CURVEHASH_GFNI_INLINE void sumAllColumns(typename V::Reg* sums, const Limb* columns) {
    constexpr unsigned passes = (Total - First + V::passLimit - 1) / V::passLimit;
    constexpr unsigned count = (Total - First + passes - 1) / passes;
    sumColumns<V, Field, First, count>(sums, columns);
    if constexpr (First + count < Total) sumAllColumns<V, Field, First + count, Total>(sums, columns);
}

template <class V, class Field>
CURVEHASH_GFNI_INLINE void halfTraceEight(LaneGroup* first, LaneGroup* second, const LaneGroup& in0,
                                          const LaneGroup* in1) {
    constexpr unsigned pairs = (Field::limbs + 1) / 2;
    // The result's registers, up to the spare limb of the last pair: those
    // past the field's bytes stay zero.
    constexpr unsigned used = Field::blockRowGroups * 8 / V::limbs;
    constexpr unsigned total = 16 * pairs / V::limbs;
    alignas(64) Limb columns[16 * pairs];
    V::template toColumns<pairs>(columns, in0, in1);
    typename V::Reg sums[total];
    sumAllColumns<V, Field, 0, used>(sums, columns);
#pragma GCC unroll 8
    for (unsigned k = used; k < total; ++k) sums[k] = V::zero();
    V::template fromColumns<pairs>(first, second, sums);
}

// Two groups at a time, the last one alone when groups is odd. Every input
// group is read before its result is written, so out may be in.
template <class V, class Field>
CURVEHASH_GFNI_INLINE void halfTraceGroups(LaneGroup* out, const LaneGroup* in, std::size_t groups) {
    std::size_t g = 0;
    for (; g + 2 <= groups; g += 2) halfTraceEight<V, Field>(&out[g], &out[g + 1], in[g], &in[g + 1]);
    if (g < groups) halfTraceEight<V, Field>(&out[g], nullptr, in[g], nullptr);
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
