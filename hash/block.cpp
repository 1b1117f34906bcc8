// Block absorption: conversion, collection, the batched point search and
// the byte feed.
#include "hash/block.h"

#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "curve/point_words.h"
#include "field/field.h"
#include "field/field_batch.h"
#include "field/field_lanes.h"
#include "field/verify.h"
#include "hash/point_pool.h"
#include "hash/trace_mask.h"
#include "hash/wide_loops.h"

#if CURVEHASH_HAVE_WIDE_LOOPS
#include <immintrin.h>
#endif

namespace curvehash {
namespace {

// Elements one round inverts: a denominator per pool pair, a candidate per
// try of every pending block; and the lane groups that hold them.
constexpr std::size_t maxRoundInversions = laneCount * poolPairGroupsMax + searchBatchBlocks;
constexpr std::size_t maxRoundGroups = invertLanesGroups(maxRoundInversions);

// counter += step over `words` Words; true when it wraps past 2^k - 1.
bool advanceCounter(Word* counter, std::size_t words, Word step) {
    Word carry = step;
    for (std::size_t j = 0; j < words && carry != 0; ++j) {
        counter[j] += carry;
        carry = counter[j] < carry ? 1 : 0;
    }
    return carry != 0;
}

// The same on the counter of a candidate in lane form, of counterBits (64
// or 128) bits: limb 0 and, for 128 bits, limb 1.
bool advanceLaneCounter(LaneGroup& group, std::size_t lane, unsigned counterBits, LaneLimb step) {
    LaneLimb& low = group.limbs[laneLimbIndex(lane, 0)];
    low += step;
    if (low >= step) return false;
    if (counterBits == 64) return true;
    LaneLimb& high = group.limbs[laneLimbIndex(lane, 1)];
    return ++high == 0;
}

// Bytes of a pending block's x that are written, counter, index and block,
// from the field alone (B-283: 8 + 8 + 16, B-409: 8 + 8 + 24, B-571:
// 16 + 16 + 32), as a constant for each field's copy.
constexpr std::size_t candidateBytesOf(FieldId field) {
    return field == FieldId::b283 ? 32 : field == FieldId::b409 ? 40 : 64;
}

// The search counter's Words, fixed by the field: 64 bits but at B-571.
constexpr std::size_t counterWordsOf(FieldId field) { return (field == FieldId::b571 ? 128 : 64) / wordBits; }

// Words of a block of the field's parameter sets (16, 24 or 32 bytes).
constexpr std::size_t blockWordsOf(FieldId field) {
    return candidateBytesOf(field) / sizeof(Word) - 2 * counterWordsOf(field);
}

// body(std::integral_constant<FieldId, f>{}) for the state's field: code
// templated on the field runs with fixed sizes.
template <class Body>
decltype(auto) onField(const HashState* state, Body body) {
    switch (state->curve->field) {
        case FieldId::b283: return body(std::integral_constant<FieldId, FieldId::b283>{});
        case FieldId::b409: return body(std::integral_constant<FieldId, FieldId::b409>{});
        case FieldId::b571: break;
    }
    return body(std::integral_constant<FieldId, FieldId::b571>{});
}

// Lane `lane` of `group` <- the candidate x of a pending block. With
// 64-bit Words a Word is a limb, and the lane's limb pairs are written
// through one pointer at fixed distances.
template <FieldId F>
inline void loadCandidate(LaneGroup& group, std::size_t lane, const Word* x) {
    constexpr std::size_t bytes = candidateBytesOf(F);
    if constexpr (wordBits == 64) {
        constexpr std::size_t words = bytes / sizeof(Word);
        LaneLimb* at = &group.limbs[laneLimbIndex(lane, 0)];
        for (std::size_t q = 0; q < fieldLanePairs(F); ++q) {
            LaneLimb* pair = at + laneLimbIndex(0, 2 * q);
            if (2 * q + 1 < words) {
                std::memcpy(pair, x + 2 * q, 2 * sizeof(LaneLimb));
            } else {
                pair[0] = 2 * q < words ? LaneLimb{x[2 * q]} : 0;
                pair[1] = 0;
            }
        }
    } else {
        laneLoadBytes(group, lane, F, x, bytes);
    }
}

// Lane `toLane` of `to` <- lane `fromLane` of `from`, pair by pair through
// one pointer each.
template <FieldId F>
inline void copyLane(LaneGroup& to, std::size_t toLane, const LaneGroup& from, std::size_t fromLane) {
    LaneLimb* dst = &to.limbs[laneLimbIndex(toLane, 0)];
    const LaneLimb* src = &from.limbs[laneLimbIndex(fromLane, 0)];
    for (std::size_t q = 0; q < fieldLanePairs(F); ++q)
        std::memcpy(dst + laneLimbIndex(0, 2 * q), src + laneLimbIndex(0, 2 * q), 2 * sizeof(LaneLimb));
}

// Groups that hold one element per pending block.
constexpr std::size_t blockGroups = (searchBatchBlocks + laneCount - 1) / laneCount;

// The accepted candidates of a round on their way through y recovery: x and
// t = 1/x of element e in lane e % 4 of group e / 4, and the choice bit of
// each. The groups are left uninitialised; recoverPoints clears the lanes
// past the last element.
struct RecoveryLanes {
    // One group more than the elements fill: compactAcceptedWide stores
    // (under an empty mask) into the group after the last lane it fills.
    std::array<LaneGroup, blockGroups + 1> x, t;
    Word choice[searchBatchBlocks];
    std::size_t count = 0;
};

// y of each accepted candidate x: the ratio b t^2 = b / x^2 that passed the
// trace test, then pointFromX's recovery from it; the points join the pool.
void recoverPoints(PointPool* pool, RecoveryLanes& found, const CurveParams* curve) {
    if (found.count == 0) return;
    const FieldId f = curve->field;
    const std::size_t groups = (found.count + laneCount - 1) / laneCount;
    const std::size_t lastUsed = found.count - (groups - 1) * laneCount;
    laneClearFrom(found.t[groups - 1], lastUsed, f);
    laneClearFrom(found.x[groups - 1], lastUsed, f);
    LaneGroup* ratio = found.t.data();  // t is not needed past the ratio
    LaneGroup b;
    laneBroadcast(b, f, curve->b);
    lanesSquare(ratio, f, found.t.data(), groups);
    for (std::size_t g = 0; g < groups; ++g) lanesMul(&ratio[g], f, &ratio[g], &b, 1);
    std::array<LaneGroup, blockGroups> y;
    pointYFromRatioLanes(y.data(), found.x.data(), ratio, found.choice, found.count, curve);
    poolAppendLanes(pool, found.x.data(), y.data(), found.count, curve);
    found.count = 0;
}

PendingBlock& nextPendingSlot(HashState* state) { return state->pending[state->pendingBlocks]; }

// The slot's counter and index, for a slot whose block Words are written
// and a counter of CounterWords Words.
template <std::size_t CounterWords>
void startSearch(PendingBlock& slot, const std::uint64_t index[2]) {
    Word* x = slot.x.data();
    x[0] = 1;
    for (std::size_t j = 1; j < CounterWords; ++j) x[j] = 0;
    // Index Word j takes bits j*W to j*W + W - 1 of the 128-bit index; a
    // 64-bit field reaches only into the low half.
    for (std::size_t j = 0; j < CounterWords; ++j)
        x[CounterWords + j] = static_cast<Word>(index[j * wordBits / 64] >> (j * wordBits % 64));
}

AbsorbResult enqueue(HashState* state) {
    if (++state->pendingBlocks == searchBatchBlocks) return searchRound(state, 1);
    return AbsorbResult::absorbed;
}

}  // namespace

namespace {

// The Word spelled by the wordBits / 8 bytes at `bytes`, most significant
// first: one load, and on a little-endian host a byte swap.
inline Word bigEndianWord(const unsigned char* bytes) {
    if constexpr (std::endian::native == std::endian::little || std::endian::native == std::endian::big) {
        Word w;
        std::memcpy(&w, bytes, sizeof w);
        if constexpr (std::endian::native == std::endian::little) {
            if constexpr (wordBits == 64) return static_cast<Word>(__builtin_bswap64(w));
            else return static_cast<Word>(__builtin_bswap32(w));
        }
        return w;
    } else {
        Word w = 0;
        for (std::size_t b = 0; b < sizeof w; ++b) w = static_cast<Word>(w << 8) | bytes[b];
        return w;
    }
}

}  // namespace

void blockToWords(Word* block, const unsigned char* bytes, std::size_t n) {
    // Word n - 1 - j is spelled by the bytes j * wordBytes onwards, most
    // significant first.
    for (std::size_t j = 0; j < n; ++j) block[n - 1 - j] = bigEndianWord(bytes + j * sizeof(Word));
}

namespace {

// Bit e % 64 of accepted[e / 64] <- 1 when element e of `inverses` (t =
// 1/x of a candidate) passes the trace test, tr(b t^2) = 0, for the groups
// `first` to `last` - 1; `mask` holds the trace mask in every lane.
template <FieldId F>
void markAccepted(std::uint64_t* accepted, const LaneGroup* inverses, std::size_t first, std::size_t last,
                  const LaneGroup& mask) {
    for (std::size_t g = first; g < last; ++g) {
        const unsigned passed = ~maskedTraceLanes<fieldLanePairs(F)>(inverses[g], mask) & ((1u << laneCount) - 1);
        accepted[g * laneCount / 64] |= std::uint64_t{passed} << (g * laneCount % 64);
    }
}

#if CURVEHASH_HAVE_WIDE_LOOPS
// Qword indices that move the chosen lanes of a group (bit l of `chosen`,
// in order) to lanes `lane` onwards, wrapping past lane 3 to lane 0: limb j
// of lane d <- limb j of the (d - lane) mod 4-th chosen lane.
struct LanePlacements {
    alignas(64) std::uint64_t index[16][laneCount][2 * laneCount] = {};
    constexpr LanePlacements() {
        for (unsigned chosen = 0; chosen < 16; ++chosen)
            for (unsigned lane = 0; lane < laneCount; ++lane) {
                unsigned source[laneCount] = {}, n = 0;
                for (unsigned l = 0; l < laneCount; ++l)
                    if ((chosen >> l & 1) != 0) source[n++] = l;
                for (unsigned d = 0; d < laneCount; ++d) {
                    const unsigned k = (d + laneCount - lane) % laneCount;
                    if (k >= n) continue;
                    index[chosen][lane][2 * d] = 2 * source[k];
                    index[chosen][lane][2 * d + 1] = 2 * source[k] + 1;
                }
            }
    }
};
inline constexpr LanePlacements lanePlacements;

// Elements first + c of `x` and `t` for every bit c of `chosen`, in order,
// into the lanes of `xOut` and `tOut` from lane 0 of group 0; returns how
// many. Each source group's chosen lanes are permuted up to the next free
// lane (lanePlacements) and stored under a mask into the group that lane is
// in and the one after it, which must exist.
template <std::size_t Pairs>
CURVEHASH_WIDE_TARGET std::size_t compactAcceptedWide(LaneGroup* xOut, LaneGroup* tOut, const LaneGroup* x,
                                                      const LaneGroup* t, std::size_t first, std::uint64_t chosen) {
    // Lane bits to limb bits: lane l holds limbs 2l and 2l + 1.
    static constexpr unsigned char limbMask[16] = {0x00, 0x03, 0x0c, 0x0f, 0x30, 0x33, 0x3c, 0x3f,
                                                   0xc0, 0xc3, 0xcc, 0xcf, 0xf0, 0xf3, 0xfc, 0xff};
    std::size_t count = 0;
    // Group g's lanes are elements 4g to 4g + 3, candidates 4g - first on.
    const std::size_t offset = first % laneCount;
    std::size_t g = first / laneCount;
    unsigned pending = static_cast<unsigned>(chosen << offset) & 0xf;  // lanes below `first` are not candidates
    chosen >>= laneCount - offset;
    for (;; ++g) {
        if (pending != 0) {
            const std::size_t lane = count % laneCount;
            const std::size_t out = count / laneCount;
            const __m512i place = _mm512_load_si512(lanePlacements.index[pending][lane]);
            const unsigned used = ((1u << std::popcount(pending)) - 1) << lane;
            const __mmask8 here = limbMask[used & 0xf], next = limbMask[used >> 4];
            for (std::size_t q = 0; q < Pairs; ++q) {
                const std::size_t at = 2 * laneCount * q;
                const __m512i xs = _mm512_maskz_permutexvar_epi64(0xff, place, _mm512_load_si512(&x[g].limbs[at]));
                const __m512i ts = _mm512_maskz_permutexvar_epi64(0xff, place, _mm512_load_si512(&t[g].limbs[at]));
                _mm512_mask_store_epi64(&xOut[out].limbs[at], here, xs);
                _mm512_mask_store_epi64(&xOut[out + 1].limbs[at], next, xs);
                _mm512_mask_store_epi64(&tOut[out].limbs[at], here, ts);
                _mm512_mask_store_epi64(&tOut[out + 1].limbs[at], next, ts);
            }
            count += static_cast<std::size_t>(std::popcount(pending));
        }
        if (chosen == 0) break;
        pending = static_cast<unsigned>(chosen) & 0xf;
        chosen >>= laneCount;
    }
    // Lanes of the last group past `count` are left as they were;
    // recoverPoints clears them.
    return count;
}
#endif

#if CURVEHASH_HAVE_WIDE_LOOPS
// markAccepted with a limb pair of all four lanes per register: the masked
// limbs are folded over the pairs, then each lane's two limbs and the 64
// bits of the result down to bit 0, its parity.
template <std::size_t Pairs>
CURVEHASH_WIDE_TARGET void markAcceptedWide(std::uint64_t* accepted, const LaneGroup* inverses, std::size_t first,
                                            std::size_t last, const LaneGroup& mask) {
    __m512i masks[Pairs];
    for (std::size_t q = 0; q < Pairs; ++q) masks[q] = _mm512_load_si512(&mask.limbs[2 * laneCount * q]);
    const __m512i one = _mm512_set1_epi64(1);
    for (std::size_t g = first; g < last; ++g) {
        __m512i folded = _mm512_setzero_si512();
        for (std::size_t q = 0; q < Pairs; ++q)
            folded = _mm512_xor_si512(folded, _mm512_and_si512(_mm512_load_si512(&inverses[g].limbs[2 * laneCount * q]), masks[q]));
        folded = _mm512_xor_si512(folded, _mm512_maskz_shuffle_epi32(0xffff, folded, _MM_PERM_BADC));  // limb 2l ^ limb 2l + 1
        // Shift counts as immediates: the intrinsic takes no variable.
        folded = _mm512_xor_si512(folded, _mm512_maskz_srli_epi64(0xff, folded, 32));
        folded = _mm512_xor_si512(folded, _mm512_maskz_srli_epi64(0xff, folded, 16));
        folded = _mm512_xor_si512(folded, _mm512_maskz_srli_epi64(0xff, folded, 8));
        folded = _mm512_xor_si512(folded, _mm512_maskz_srli_epi64(0xff, folded, 4));
        folded = _mm512_xor_si512(folded, _mm512_maskz_srli_epi64(0xff, folded, 2));
        folded = _mm512_xor_si512(folded, _mm512_maskz_srli_epi64(0xff, folded, 1));
        // Bit 2l: the trace of lane l; gathered into bit l.
        unsigned traces = _mm512_mask_test_epi64_mask(0x55, folded, one);
        traces = (traces | traces >> 1) & 0x33;
        traces = (traces | traces >> 2) & 0x0f;
        const unsigned passed = ~traces & 0x0f;
        accepted[g * laneCount / 64] |= std::uint64_t{passed} << (g * laneCount % 64);
    }
}
#endif

template <FieldId F>
AbsorbResult searchRoundOf(HashState* state, unsigned tries) {
    const CurveParams* curve = state->curve;
    constexpr std::size_t counterWords = counterWordsOf(F);
    constexpr unsigned counterBits = static_cast<unsigned>(counterWords * wordBits);
    constexpr std::size_t choiceWord = candidateBytesOf(F) / sizeof(Word) - 1;  // top bit of the block
    CURVEHASH_VERIFY_CHECK(counterWords == state->counterWords && blockWordsOf(F) == blockWords(state));

    // Elements in lane form: the pool's pair denominators first, then the
    // candidates.
    std::array<LaneGroup, maxRoundGroups> denominators, inverses;
    PoolRound round;
    const std::size_t pairs = poolPairDenominators(&state->runningSum, denominators.data(), &round, curve);

    // Candidates: block b tries counters s, s + 2, ..., fewer where the
    // counter would wrap.
    std::array<unsigned char, searchBatchBlocks> triesOf;
    std::size_t count = pairs;
    for (std::size_t b = 0; b < state->pendingBlocks; ++b) {
        const Word* pending = state->pending[b].x.data();
        unsigned made = 0;
        for (; made < tries; ++made) {
            LaneGroup& group = denominators[count / laneCount];
            const std::size_t lane = count % laneCount;
            loadCandidate<F>(group, lane, pending);
            if (made != 0 && advanceLaneCounter(group, lane, counterBits, 2 * made)) break;
            ++count;
        }
        triesOf[b] = static_cast<unsigned char>(made);
    }

    fieldInvertLanes(inverses.data(), denominators.data(), count, F);
    poolCombinePairs(&state->runningSum, round, inverses.data(), curve);

    // The trace test of every candidate.
    LaneGroup mask;
    laneBroadcast(mask, F, state->traceMask);
    std::uint64_t accepted[(laneCount * maxRoundGroups + 63) / 64] = {};
    const std::size_t firstGroup = pairs / laneCount, endGroup = (count + laneCount - 1) / laneCount;
#if CURVEHASH_HAVE_WIDE_LOOPS
    if (wideLoopsServe())
        markAcceptedWide<fieldLanePairs(F)>(accepted, inverses.data(), firstGroup, endGroup, mask);
    else
#endif
        markAccepted<F>(accepted, inverses.data(), firstGroup, endGroup, mask);
    // Bit c: candidate c (element pairs + c) was accepted. There are at most
    // searchBatchBlocks candidates.
    static_assert(searchBatchBlocks <= 64);
    const unsigned skip = pairs % 64;
    std::uint64_t acceptedCandidates = accepted[pairs / 64] >> skip;
    if (skip != 0 && pairs / 64 + 1 < std::size(accepted)) acceptedCandidates |= accepted[pairs / 64 + 1] << (64 - skip);

    RecoveryLanes found;
#if CURVEHASH_HAVE_WIDE_LOOPS
    if (tries == 1 && wideLoopsServe()) {
        // One candidate per block, candidate b of block b: the accepted ones
        // are compacted as vectors, and only the refused blocks are touched.
        const std::size_t blocks = state->pendingBlocks;
        const std::uint64_t all = blocks == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << blocks) - 1;
        const std::uint64_t acceptedBlocks = acceptedCandidates & all;
        std::size_t kept = 0;
        for (std::uint64_t refused = ~acceptedBlocks & all; refused != 0; refused &= refused - 1) {
            const std::size_t block = static_cast<std::size_t>(std::countr_zero(refused));
            Word* to = state->pending[kept].x.data();
            if (kept != block) std::memcpy(to, state->pending[block].x.data(), candidateBytesOf(F));
            if (advanceCounter(to, counterWords, 2)) return AbsorbResult::searchCounterExhausted;
            ++kept;
        }
        found.count = compactAcceptedWide<fieldLanePairs(F)>(found.x.data(), found.t.data(), denominators.data(),
                                                             inverses.data(), pairs, acceptedBlocks);
        // The choice bit is the top bit of the candidate's highest written
        // limb, in either word width.
        constexpr std::size_t choiceLimb = candidateBytesOf(F) / sizeof(LaneLimb) - 1;
        for (std::size_t k = 0; k < found.count; ++k)
            found.choice[k] = static_cast<Word>(found.x[k / laneCount].limbs[laneLimbIndex(k % laneCount, choiceLimb)] >> 63);
        recoverPoints(&state->runningSum, found, curve);
        state->pendingBlocks = kept;
        return AbsorbResult::absorbed;
    }
#endif
    // The first accepted counter of each block gives its point; a block
    // with none moves on to the counter after its last try.
    std::size_t candidate = pairs;
    std::size_t kept = 0;
    for (std::size_t block = 0; block < state->pendingBlocks; ++block) {
        const unsigned made = triesOf[block];
        // Bit j set: counter j was accepted.
        const unsigned acceptedTries = static_cast<unsigned>(acceptedCandidates >> (candidate - pairs)) & ((1u << made) - 1);
        // Whether a block found its point is a coin toss, so both outcomes
        // are prepared without a branch on it and only the counts differ:
        // the first accepted candidate (or, with none, the last one tried)
        // goes into the next recovery lane, which counts only when accepted,
        // and the block is moved down to the next kept slot and advanced
        // there, which counts only when refused.
        const bool isAccepted = acceptedTries != 0;
        const std::size_t e = candidate + static_cast<unsigned>(std::countr_zero(acceptedTries | 1u << (made - 1)));
        const std::size_t slot = found.count;
        copyLane<F>(found.x[slot / laneCount], slot % laneCount, denominators[e / laneCount], e % laneCount);
        copyLane<F>(found.t[slot / laneCount], slot % laneCount, inverses[e / laneCount], e % laneCount);
        found.choice[slot] = state->pending[block].x[choiceWord] >> (wordBits - 1);
        found.count += isAccepted ? 1 : 0;
        Word moved[candidateBytesOf(F) / sizeof(Word)];  // the written part of the slot
        std::memcpy(moved, state->pending[block].x.data(), sizeof moved);
        std::memcpy(state->pending[kept].x.data(), moved, sizeof moved);
        const bool wrapped = advanceCounter(state->pending[kept].x.data(), counterWords, static_cast<Word>(2 * made));
        if (!isAccepted && wrapped) return AbsorbResult::searchCounterExhausted;
        kept += isAccepted ? 0 : 1;
        candidate += made;
    }
    // All recoveries after the loop: the groups filled lane by lane above
    // are read as vectors long after their stores.
    recoverPoints(&state->runningSum, found, curve);
    state->pendingBlocks = kept;
    return AbsorbResult::absorbed;
}

}  // namespace

AbsorbResult searchRound(HashState* state, unsigned tries) {
    return onField(state, [&](auto field) { return searchRoundOf<field()>(state, tries); });
}

namespace {

template <FieldId F>
AbsorbResult collectBlockOf(HashState* state, const unsigned char* bytes) {
    constexpr std::size_t counterWords = counterWordsOf(F);
    constexpr std::size_t n = blockWordsOf(F);
    CURVEHASH_VERIFY_CHECK(n == blockWords(state) && counterWords == state->counterWords);
    PendingBlock& slot = nextPendingSlot(state);
    Word* block = slot.x.data() + 2 * counterWords;
    for (std::size_t j = 0; j < n; ++j) {
        const Word w = bigEndianWord(bytes + j * sizeof(Word));
        block[n - 1 - j] = w;
        state->checksum[n - 1 - j] ^= w;
    }
    startSearch<counterWords>(slot, state->blockCount);
    bool overflow = false;
    if (++state->blockCount[0] == 0) {
        // A 64-bit index field holds at most 2^64 block indices.
        overflow = counterWords * wordBits == 64 || ++state->blockCount[1] == 0;
    }
    const AbsorbResult result = enqueue(state);
    return overflow ? AbsorbResult::blockCountOverflow : result;
}

// Every whole block at `message`, collected straight from it; message and
// byteCount move past them. False when one cannot be absorbed.
template <FieldId F>
bool collectBlocksOf(HashState* state, const BitSequence*& message, std::uint64_t& byteCount) {
    constexpr std::size_t blockBytes = blockWordsOf(F) * sizeof(Word);
    for (; byteCount >= blockBytes; message += blockBytes, byteCount -= blockBytes)
        if (collectBlockOf<F>(state, message) != AbsorbResult::absorbed) return false;
    return true;
}

}  // namespace

AbsorbResult collectBlock(HashState* state, const unsigned char* bytes) {
    return onField(state, [&](auto field) { return collectBlockOf<field()>(state, bytes); });
}

AbsorbResult collectConverted(HashState* state, const Word* block, const std::uint64_t index[2]) {
    PendingBlock& slot = nextPendingSlot(state);
    const std::size_t n = blockWords(state);
    for (std::size_t j = 0; j < n; ++j) slot.x[2 * state->counterWords + j] = block[j];
    if (state->counterWords == counterWordsOf(FieldId::b571))
        startSearch<counterWordsOf(FieldId::b571)>(slot, index);
    else
        startSearch<counterWordsOf(FieldId::b283)>(slot, index);
    return enqueue(state);
}

AbsorbResult flushBlocks(HashState* state) {
    while (state->pendingBlocks > 0) {
        // Spend the batch on more counters per block when few blocks are left.
        const std::size_t fit = searchBatchBlocks / state->pendingBlocks;
        const unsigned tries = fit >= maxTriesPerBlock ? maxTriesPerBlock : static_cast<unsigned>(fit);
        if (const AbsorbResult result = searchRound(state, tries); result != AbsorbResult::absorbed)
            return result;
    }
    return AbsorbResult::absorbed;
}

HashReturn absorbBytes(HashState* state, const BitSequence* message, std::uint64_t byteCount) {
    if (byteCount == 0) return SUCCESS;
    unsigned char* buffer = state->inputBuffer.data();
    const std::size_t blockBytes = state->blockBytes;

    if (state->bufferedBytes != 0) {
        const std::size_t missing = blockBytes - state->bufferedBytes;
        if (missing > byteCount) {
            std::memcpy(buffer + state->bufferedBytes, message, byteCount);
            state->bufferedBytes += static_cast<Word>(byteCount);
            return SUCCESS;
        }
        std::memcpy(buffer + state->bufferedBytes, message, missing);
        state->bufferedBytes = 0;
        if (collectBlock(state, buffer) != AbsorbResult::absorbed) return FAIL;
        message += missing;
        byteCount -= missing;
    }
    if (!onField(state, [&](auto field) { return collectBlocksOf<field()>(state, message, byteCount); }))
        return FAIL;
    if (byteCount > 0) {
        std::memcpy(buffer, message, byteCount);
        state->bufferedBytes = static_cast<Word>(byteCount);
    }
    return SUCCESS;
}

}  // namespace curvehash
