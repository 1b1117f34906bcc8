// Block absorption: conversion, collection, the batched point search and
// the byte feed.
#include "hash/block.h"

#include <array>
#include <cstring>

#include "curve/point_words.h"
#include "field/field.h"
#include "field/field_batch.h"
#include "hash/point_pool.h"
#include "hash/trace_mask.h"

namespace curvehash {
namespace {

// Elements one round inverts: a denominator per pool pair, a candidate per
// try of every pending block.
constexpr std::size_t maxRoundInversions = pointPoolCapacity / 2 + searchBatchBlocks;

// counter += step over `words` Words; true when it wraps past 2^k - 1.
bool advanceCounter(Word* counter, std::size_t words, Word step) {
    Word carry = step;
    for (std::size_t j = 0; j < words && carry != 0; ++j) {
        counter[j] += carry;
        carry = counter[j] < carry ? 1 : 0;
    }
    return carry != 0;
}

// Words of a pending block's x that are written: counter, index, block.
std::size_t candidateWords(const HashState* state) { return 2 * state->counterWords + blockWords(state); }

// y of the accepted candidate x with t = 1/x: the ratio b t^2 = b / x^2
// that passed the trace test, then pointFromX's recovery from it.
void recoverY(Word* y, const Word* x, const Word* t, Word choice, const CurveParams* curve) {
    FieldElement ratio;
    fieldSquare(ratio.data(), curve->field, t);
    fieldMul(ratio.data(), curve->field, ratio.data(), curve->b);
    pointYFromRatio(y, x, ratio.data(), choice, curve);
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
    const std::size_t k = curve->wordCount;
    const std::size_t xWords = candidateWords(state);
    const std::size_t counterWords = state->counterWords;
    const std::size_t choiceWord = xWords - 1;  // top bit of the block

    std::array<FieldElement, maxRoundInversions> denominators, inverses;
    const std::size_t pairs = poolPairDenominators(&state->runningSum, denominators.data(), curve);

    // Candidates: block b tries counters s, s + 2, ..., fewer where the
    // counter would wrap.
    std::array<unsigned char, searchBatchBlocks> triesOf;
    std::size_t count = pairs;
    for (std::size_t b = 0; b < state->pendingBlocks; ++b) {
        const Word* pending = state->pending[b].x.data();
        unsigned made = 0;
        for (; made < tries; ++made) {
            Word* x = denominators[count].data();
            for (std::size_t w = 0; w < xWords; ++w) x[w] = pending[w];
            for (std::size_t w = xWords; w < k; ++w) x[w] = 0;
            if (advanceCounter(x, counterWords, static_cast<Word>(2 * made))) break;
            ++count;
        }
        triesOf[b] = static_cast<unsigned char>(made);
    }

    fieldInvertBatch(inverses.data(), denominators.data(), count, curve->field);
    poolCombinePairs(&state->runningSum, inverses.data(), curve);

    // The first accepted counter of each block gives its point; a block
    // with none moves on to the counter after its last try.
    const Word* mask = state->traceMask;
    std::size_t candidate = pairs;
    std::size_t kept = 0;
    for (std::size_t b = 0; b < state->pendingBlocks; ++b) {
        const unsigned made = triesOf[b];
        unsigned accepted = made;
        for (unsigned j = 0; j < made && accepted == made; ++j)
            if (maskedTrace(inverses[candidate + j].data(), mask, k) == 0) accepted = j;
        if (accepted < made) {
            Point P;
            const Word* x = denominators[candidate + accepted].data();
            const Word choice = state->pending[b].x[choiceWord] >> (wordBits - 1);
            copyWords(P.x.data(), x, k);
            recoverY(P.y.data(), x, inverses[candidate + accepted].data(), choice, curve);
            poolAppend(&state->runningSum, P, curve);
        } else {
            if (advanceCounter(state->pending[b].x.data(), counterWords, static_cast<Word>(2 * made)))
                return AbsorbResult::searchCounterExhausted;
            if (kept != b) state->pending[kept] = state->pending[b];
            ++kept;
        }
        candidate += made;
    }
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
