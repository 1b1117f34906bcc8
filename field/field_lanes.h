// Four independent field elements side by side: the lane form.
//
// A LaneGroup holds elements 0 to 3 ("lanes") of one field, interleaved by
// 128-bit limb pairs: pair q of every lane (64-bit limbs 2q and 2q + 1,
// least significant limb first) lies in the 64 bytes at limbs[8q], lane 0
// first. One 512-bit load thus fills a register with pair q of all four
// lanes, and one 256-bit load with pair q of lanes 0 and 1 (or 2 and 3).
// The form is the same in both word widths: limbs are 64 bits, and an
// element's little-endian bytes are the same string either way.
//
// The lane routines (lanesMul, lanesSquare, lanesHalfTrace) work on whole
// groups and are served by the field path in use, like fieldMul: 4 lanes per
// instruction on clmul512, 2 on clmul256, one lane at a time through the
// path's own single-element routines on clmul128 and portable; the
// half-trace takes eight elements (two groups) per block with GFNI
// (clmul512, and clmul256 where the processor has GFNI). Every path gives,
// lane by lane, exactly what fieldMul, fieldSquare and halfTrace give.
//
// Limbs at and above the field's pair count (fieldLanePairs) are neither
// read nor written; the spare top limb of a field's last pair (all three
// fields have an odd number of limbs) must be zero in inputs and is zero in
// results. laneLoad and laneBroadcast keep it so.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "field/field_id.h"
#include "field/word.h"

namespace curvehash {

using LaneLimb = std::uint64_t;

inline constexpr std::size_t laneCount = 4;

// 128-bit pairs of the largest element (9 limbs of B-571).
inline constexpr std::size_t maxLanePairs = 5;

struct alignas(64) LaneGroup {
    LaneLimb limbs[maxLanePairs * 2 * laneCount];
};

// 64-bit limbs of one element of `field`: 5, 7 or 9 (in both widths).
constexpr std::size_t fieldLimbCount(FieldId field) { return (fieldDegree(field) + 63) / 64; }

// 128-bit pairs of one element of `field`: 3, 4 or 5.
constexpr std::size_t fieldLanePairs(FieldId field) { return (fieldLimbCount(field) + 1) / 2; }

// Position of limb j of `lane` in LaneGroup::limbs.
constexpr std::size_t laneLimbIndex(std::size_t lane, std::size_t limb) {
    return (limb / 2) * 2 * laneCount + 2 * lane + limb % 2;
}

// ---- Moving elements in and out ---------------------------------------------

namespace lanedetail {

// Two 32-bit Words copied as one 64-bit limb hold their integer with the
// halves swapped on a big-endian host: Word 0 is the low half of the limb.
inline LaneLimb wordPairLimb(LaneLimb copied) {
    if constexpr (std::endian::native == std::endian::big && wordBits == 32) return std::rotl(copied, 32);
    return copied;
}

// Limb by limb with fixed-size copies, so that each turns into one move;
// byteCount is a multiple of 4.
template <std::size_t Pairs>
inline void loadLimbs(LaneGroup& group, std::size_t lane, const unsigned char* src, std::size_t byteCount) {
    for (std::size_t j = 0; j < 2 * Pairs; ++j) {
        LaneLimb limb = 0;
        if (8 * j + 8 <= byteCount) {
            std::memcpy(&limb, src + 8 * j, 8);
            limb = wordPairLimb(limb);
        } else if (8 * j + 4 <= byteCount) {
            std::uint32_t half;
            std::memcpy(&half, src + 8 * j, 4);
            limb = half;
        }
        group.limbs[laneLimbIndex(lane, j)] = limb;
    }
}

template <std::size_t Pairs>
inline void storeLimbs(unsigned char* dst, const LaneGroup& group, std::size_t lane, std::size_t byteCount) {
    for (std::size_t j = 0; j < 2 * Pairs; ++j) {
        const LaneLimb limb = group.limbs[laneLimbIndex(lane, j)];
        if (8 * j + 8 <= byteCount) {
            const LaneLimb copied = wordPairLimb(limb);  // the rotation is its own inverse
            std::memcpy(dst + 8 * j, &copied, 8);
        } else if (8 * j + 4 <= byteCount) {
            const auto half = static_cast<std::uint32_t>(limb);
            std::memcpy(dst + 8 * j, &half, 4);
        }
    }
}

}  // namespace lanedetail

// Lane `lane` of `group` <- the little-endian integer in the `byteCount`
// bytes at `bytes` (a multiple of 4, at most the field's element size),
// zero above them; the spare limb is cleared.
inline void laneLoadBytes(LaneGroup& group, std::size_t lane, FieldId field, const void* bytes,
                          std::size_t byteCount) {
    const auto* src = static_cast<const unsigned char*>(bytes);
    switch (field) {
        case FieldId::b283: lanedetail::loadLimbs<fieldLanePairs(FieldId::b283)>(group, lane, src, byteCount); break;
        case FieldId::b409: lanedetail::loadLimbs<fieldLanePairs(FieldId::b409)>(group, lane, src, byteCount); break;
        case FieldId::b571: lanedetail::loadLimbs<fieldLanePairs(FieldId::b571)>(group, lane, src, byteCount); break;
    }
}

// Lane `lane` of `group` <- the element in the first fieldWordCount(field)
// Words of `value`; the spare limb is cleared.
inline void laneLoad(LaneGroup& group, std::size_t lane, FieldId field, const Word* value) {
    const auto* src = reinterpret_cast<const unsigned char*>(value);
    switch (field) {
        case FieldId::b283: lanedetail::loadLimbs<3>(group, lane, src, wordCount283 * sizeof(Word)); break;
        case FieldId::b409: lanedetail::loadLimbs<4>(group, lane, src, wordCount409 * sizeof(Word)); break;
        case FieldId::b571: lanedetail::loadLimbs<5>(group, lane, src, wordCount571 * sizeof(Word)); break;
    }
}

// The first fieldWordCount(field) Words of `value` <- lane `lane` of `group`.
inline void laneStore(Word* value, FieldId field, const LaneGroup& group, std::size_t lane) {
    auto* dst = reinterpret_cast<unsigned char*>(value);
    switch (field) {
        case FieldId::b283: lanedetail::storeLimbs<3>(dst, group, lane, wordCount283 * sizeof(Word)); break;
        case FieldId::b409: lanedetail::storeLimbs<4>(dst, group, lane, wordCount409 * sizeof(Word)); break;
        case FieldId::b571: lanedetail::storeLimbs<5>(dst, group, lane, wordCount571 * sizeof(Word)); break;
    }
}

// Every lane of `group` <- `value`.
inline void laneBroadcast(LaneGroup& group, FieldId field, const Word* value) {
    for (std::size_t lane = 0; lane < laneCount; ++lane) laneLoad(group, lane, field, value);
}

namespace lanedetail {

// One 16-byte move per limb pair, a fixed number of them.
template <std::size_t Pairs>
inline void copyPairs(LaneGroup& to, std::size_t toLane, const LaneGroup& from, std::size_t fromLane) {
    for (std::size_t q = 0; q < Pairs; ++q)
        std::memcpy(&to.limbs[laneLimbIndex(toLane, 2 * q)], &from.limbs[laneLimbIndex(fromLane, 2 * q)],
                    2 * sizeof(LaneLimb));
}

}  // namespace lanedetail

// Lane `toLane` of `to` <- lane `fromLane` of `from`.
inline void laneCopy(LaneGroup& to, std::size_t toLane, const LaneGroup& from, std::size_t fromLane, FieldId field) {
    switch (field) {
        case FieldId::b283: lanedetail::copyPairs<fieldLanePairs(FieldId::b283)>(to, toLane, from, fromLane); break;
        case FieldId::b409: lanedetail::copyPairs<fieldLanePairs(FieldId::b409)>(to, toLane, from, fromLane); break;
        case FieldId::b571: lanedetail::copyPairs<fieldLanePairs(FieldId::b571)>(to, toLane, from, fromLane); break;
    }
}

// Lane `lane` of `group` <- 0 or 1.
inline void laneSetSmall(LaneGroup& group, std::size_t lane, FieldId field, LaneLimb value) {
    for (std::size_t q = 0; q < fieldLanePairs(field); ++q) {
        group.limbs[laneLimbIndex(lane, 2 * q)] = 0;
        group.limbs[laneLimbIndex(lane, 2 * q + 1)] = 0;
    }
    group.limbs[laneLimbIndex(lane, 0)] = value;
}

// Lanes `first` to 3 of `group` <- 0: the lanes a caller does not use,
// which spares them the products where lanes are multiplied one at a time.
inline void laneClearFrom(LaneGroup& group, std::size_t first, FieldId field) {
    for (std::size_t lane = first; lane < laneCount; ++lane) laneSetSmall(group, lane, field, 0);
}

inline bool laneIsZero(const LaneGroup& group, std::size_t lane, FieldId field) {
    LaneLimb any = 0;
    for (std::size_t q = 0; q < fieldLanePairs(field); ++q)
        any |= group.limbs[laneLimbIndex(lane, 2 * q)] | group.limbs[laneLimbIndex(lane, 2 * q + 1)];
    return any == 0;
}

// ---- Addition -------------------------------------------------------------------

namespace lanedetail {

template <std::size_t Limbs, class... More>
inline void xorLimbs(LaneLimb* out, const LaneLimb* a, const More*... more) {
    for (std::size_t i = 0; i < Limbs; ++i) out[i] = (a[i] ^ ... ^ more[i]);
}

// out <- the sum of the groups, over the limbs of `field`: a fixed length
// per field, so that the loop becomes a few vector instructions.
template <class... More>
inline void sumGroups(LaneGroup& out, FieldId field, const LaneGroup& a, const More&... more) {
    constexpr std::size_t perPair = 2 * laneCount;
    switch (field) {
        case FieldId::b283: xorLimbs<3 * perPair>(out.limbs, a.limbs, more.limbs...); break;
        case FieldId::b409: xorLimbs<4 * perPair>(out.limbs, a.limbs, more.limbs...); break;
        case FieldId::b571: xorLimbs<5 * perPair>(out.limbs, a.limbs, more.limbs...); break;
    }
}

}  // namespace lanedetail

// out <- a + b (+ c (+ d)) in every lane; out may be any operand.
inline void lanesXor(LaneGroup& out, const LaneGroup& a, const LaneGroup& b, FieldId field) {
    lanedetail::sumGroups(out, field, a, b);
}

inline void lanesXor3(LaneGroup& out, const LaneGroup& a, const LaneGroup& b, const LaneGroup& c, FieldId field) {
    lanedetail::sumGroups(out, field, a, b, c);
}

inline void lanesXor4(LaneGroup& out, const LaneGroup& a, const LaneGroup& b, const LaneGroup& c, const LaneGroup& d,
                      FieldId field) {
    lanedetail::sumGroups(out, field, a, b, c, d);
}

// ---- Products, served by the field path in use -----------------------------------

// out[g] <- a[g] * b[g] lane by lane, for g < groups. out may be a or b
// (the same group index); groups may be 0.
void lanesMul(LaneGroup* out, FieldId field, const LaneGroup* a, const LaneGroup* b, std::size_t groups);

// out[g] <- a[g]^2 lane by lane, for g < groups; out may be a.
void lanesSquare(LaneGroup* out, FieldId field, const LaneGroup* a, std::size_t groups);

// out[g] <- the half-trace of in[g] lane by lane, for g < groups: in each
// lane what halfTrace gives for that element (bit 0 of the input is not
// read). in is not changed; out may be in.
void lanesHalfTrace(LaneGroup* out, FieldId field, const LaneGroup* in, std::size_t groups);

}  // namespace curvehash
