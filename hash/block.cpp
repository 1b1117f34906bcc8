// Block absorption: conversion, collection, the batched point search and
// the byte feed.
#include "hash/block.h"

#include <array>
#include <bit>
#include <cstring>

#include "curve/point_words.h"
#include "field/field.h"
#include "field/field_batch.h"
#include "field/field_lanes.h"
#include "field/verify.h"
#include "hash/point_pool.h"
#include "hash/trace_mask.h"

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

// Bytes of a pending block's x that are written: counter, index, block.
std::size_t candidateBytes(const HashState* state) {
    return (2 * state->counterWords + blockWords(state)) * sizeof(Word);
}

// The same from the field alone (B-283: 8 + 8 + 16, B-409: 8 + 8 + 24,
// B-571: 16 + 16 + 32), as a constant for each field's copy.
constexpr std::size_t candidateBytesOf(FieldId field) {
    return field == FieldId::b283 ? 32 : field == FieldId::b409 ? 40 : 64;
}

// Lane `lane` of `group` <- the candidate x of a pending block.
inline void loadCandidate(LaneGroup& group, std::size_t lane, FieldId field, const Word* x) {
    switch (field) {
        case FieldId::b283: laneLoadBytes(group, lane, FieldId::b283, x, candidateBytesOf(FieldId::b283)); break;
        case FieldId::b409: laneLoadBytes(group, lane, FieldId::b409, x, candidateBytesOf(FieldId::b409)); break;
        case FieldId::b571: laneLoadBytes(group, lane, FieldId::b571, x, candidateBytesOf(FieldId::b571)); break;
    }
}

// Groups that hold one element per pending block.
constexpr std::size_t blockGroups = (searchBatchBlocks + laneCount - 1) / laneCount;

// The accepted candidates of a round on their way through y recovery: x and
// t = 1/x of element e in lane e % 4 of group e / 4, and the choice bit of
// each. The groups are left uninitialised; recoverPoints clears the lanes
// past the last element.
struct RecoveryLanes {
    std::array<LaneGroup, blockGroups> x, t;
    Word choice[searchBatchBlocks];
    std::size_t count = 0;
};

// y of each accepted candidate x: the ratio b t^2 = b / x^2 that passed the
// trace test, then pointFromX's recovery from it; the points join the pool.
void recoverPoints(PointPool* pool, RecoveryLanes& found, const LaneGroup& b, const CurveParams* curve) {
    if (found.count == 0) return;
    const FieldId f = curve->field;
    const std::size_t groups = (found.count + laneCount - 1) / laneCount;
    const std::size_t lastUsed = found.count - (groups - 1) * laneCount;
    laneClearFrom(found.t[groups - 1], lastUsed, f);
    laneClearFrom(found.x[groups - 1], lastUsed, f);
    LaneGroup* ratio = found.t.data();  // t is not needed past the ratio
    lanesSquare(ratio, f, found.t.data(), groups);
    for (std::size_t g = 0; g < groups; ++g) lanesMul(&ratio[g], f, &ratio[g], &b, 1);
    std::array<LaneGroup, blockGroups> y;
    pointYFromRatioLanes(y.data(), found.x.data(), ratio, found.choice, found.count, curve);
    poolAppendLanes(pool, found.x.data(), y.data(), found.count, curve);
    found.count = 0;
}

PendingBlock& nextPendingSlot(HashState* state) { return state->pending[state->pendingBlocks]; }

// The slot's counter and index, for a slot whose block Words are written.
void startSearch(HashState* state, PendingBlock& slot, const std::uint64_t index[2]) {
    const std::size_t counterWords = state->counterWords;
    Word* x = slot.x.data();
    x[0] = 1;
    for (std::size_t j = 1; j < counterWords; ++j) x[j] = 0;
    // Index Word j takes bits j*W to j*W + W - 1 of the 128-bit index; a
    // 64-bit field reaches only into the low half.
    for (std::size_t j = 0; j < counterWords; ++j)
        x[counterWords + j] = static_cast<Word>(index[j * wordBits / 64] >> (j * wordBits % 64));
}

AbsorbResult enqueue(HashState* state) {
    if (++state->pendingBlocks == searchBatchBlocks) return searchRound(state, 1);
    return AbsorbResult::absorbed;
}

}  // namespace

void blockToWords(Word* block, const unsigned char* bytes, std::size_t n) {
    constexpr std::size_t wordBytes = wordBits / 8;
    // Word n - 1 - j is spelled by the bytes j * wordBytes onwards, most
    // significant first.
    for (std::size_t j = 0; j < n; ++j, bytes += wordBytes) {
        Word w = 0;
        for (std::size_t b = 0; b < wordBytes; ++b) w = static_cast<Word>(w << 8) | bytes[b];
        block[n - 1 - j] = w;
    }
}

AbsorbResult searchRound(HashState* state, unsigned tries) {
    const CurveParams* curve = state->curve;
    const FieldId f = curve->field;
    const std::size_t k = curve->wordCount;
    const std::size_t xBytes = candidateBytes(state);
    CURVEHASH_VERIFY_CHECK(xBytes == candidateBytesOf(f));
    const std::size_t counterWords = state->counterWords;
    const unsigned counterBits = static_cast<unsigned>(counterWords * wordBits);
    const std::size_t choiceWord = xBytes / sizeof(Word) - 1;  // top bit of the block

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
            loadCandidate(group, lane, f, pending);
            if (advanceLaneCounter(group, lane, counterBits, 2 * made)) break;
            ++count;
        }
        triesOf[b] = static_cast<unsigned char>(made);
    }

    fieldInvertLanes(inverses.data(), denominators.data(), count, f);
    poolCombinePairs(&state->runningSum, round, inverses.data(), curve);

    // The first accepted counter of each block gives its point; a block
    // with none moves on to the counter after its last try.
    // The mask's Words as 64-bit limbs, by shifts: the same on either byte order.
    LaneLimb mask[2 * maxLanePairs] = {};
    for (std::size_t j = 0; j < k; ++j) mask[j * wordBits / 64] |= LaneLimb{state->traceMask[j]} << (j * wordBits % 64);
    LaneGroup b;
    laneBroadcast(b, f, curve->b);
    RecoveryLanes found;
    std::size_t candidate = pairs;
    std::size_t kept = 0;
    for (std::size_t block = 0; block < state->pendingBlocks; ++block) {
        const unsigned made = triesOf[block];
        // Bit j set: counter j was accepted (its trace is 0).
        unsigned acceptedTries = 0;
        for (unsigned j = 0; j < made; ++j) {
            const std::size_t e = candidate + j;
            acceptedTries |= (maskedTraceLane(inverses[e / laneCount], e % laneCount, mask, fieldLanePairs(f)) ^ 1u)
                             << j;
        }
        // Whether a block found its point is a coin toss, so both outcomes
        // are prepared without a branch on it and only the counts differ:
        // the first accepted candidate (or, with none, the last one tried)
        // goes into the next recovery lane, which counts only when accepted,
        // and the block is moved down to the next kept slot and advanced
        // there, which counts only when refused.
        const bool isAccepted = acceptedTries != 0;
        const std::size_t e = candidate + static_cast<unsigned>(std::countr_zero(acceptedTries | 1u << (made - 1)));
        const std::size_t slot = found.count;
        laneCopy(found.x[slot / laneCount], slot % laneCount, denominators[e / laneCount], e % laneCount, f);
        laneCopy(found.t[slot / laneCount], slot % laneCount, inverses[e / laneCount], e % laneCount, f);
        found.choice[slot] = state->pending[block].x[choiceWord] >> (wordBits - 1);
        found.count += isAccepted ? 1 : 0;
        const PendingBlock moved = state->pending[block];
        state->pending[kept] = moved;
        const bool wrapped = advanceCounter(state->pending[kept].x.data(), counterWords, static_cast<Word>(2 * made));
        if (!isAccepted && wrapped) return AbsorbResult::searchCounterExhausted;
        kept += isAccepted ? 0 : 1;
        candidate += made;
    }
    // All recoveries after the loop: the groups filled lane by lane above
    // are read as vectors long after their stores.
    recoverPoints(&state->runningSum, found, b, curve);
    state->pendingBlocks = kept;
    return AbsorbResult::absorbed;
}

AbsorbResult collectBlock(HashState* state, const unsigned char* bytes) {
    PendingBlock& slot = nextPendingSlot(state);
    Word* block = slot.x.data() + 2 * state->counterWords;
    const std::size_t n = blockWords(state);
    blockToWords(block, bytes, n);
    wordsXor(state->checksum, state->checksum, block, n);
    startSearch(state, slot, state->blockCount);
    bool overflow = false;
    if (++state->blockCount[0] == 0) {
        // A 64-bit index field holds at most 2^64 block indices.
        overflow = state->counterWords * wordBits == 64 || ++state->blockCount[1] == 0;
    }
    const AbsorbResult result = enqueue(state);
    return overflow ? AbsorbResult::blockCountOverflow : result;
}

AbsorbResult collectConverted(HashState* state, const Word* block, const std::uint64_t index[2]) {
    PendingBlock& slot = nextPendingSlot(state);
    const std::size_t n = blockWords(state);
    for (std::size_t j = 0; j < n; ++j) slot.x[2 * state->counterWords + j] = block[j];
    startSearch(state, slot, index);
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
    while (byteCount >= blockBytes) {
        if (collectBlock(state, message) != AbsorbResult::absorbed) return FAIL;
        message += blockBytes;
        byteCount -= blockBytes;
    }
    if (byteCount > 0) {
        std::memcpy(buffer, message, byteCount);
        state->bufferedBytes = static_cast<Word>(byteCount);
    }
    return SUCCESS;
}

}  // namespace curvehash
