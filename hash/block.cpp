// Block absorption: conversion, point search, running sum and the byte feed.
#include "hash/block.h"

#include <cstring>

#include "field/field.h"

namespace curvehash {
namespace {

inline Word byteSwap(Word w) {
    if constexpr (wordBits == 64) {
        return __builtin_bswap64(w);
    } else {
        return __builtin_bswap32(w);
    }
}

}  // namespace

void blockToWords(Word* block, std::size_t n) {
    std::size_t low = 0, high = n - 1;
    for (; low < high; ++low, --high) {
        const Word w = byteSwap(block[low]);
        block[low] = byteSwap(block[high]);
        block[high] = w;
    }
    if (low == high) block[low] = byteSwap(block[low]);
}

int searchPoint(HashState* state, const std::uint64_t index[2]) {
    Word* x = state->candidate.x.data();
    const std::size_t counterWords = state->counterWords;

    x[0] = 1;
    for (std::size_t j = 1; j < counterWords; ++j) x[j] = 0;
    // Index Word j takes bits j*W to j*W + W - 1 of the 128-bit index; a
    // 64-bit field reaches only into the low half.
    for (std::size_t j = 0; j < counterWords; ++j)
        x[counterWords + j] = static_cast<Word>(index[j * wordBits / 64] >> (j * wordBits % 64));

    while (pointFromX(&state->candidate, state->curve) != 0) {
        // Add 2; a carry out of the top Word means every odd value was tried.
        Word carry = 2;
        for (std::size_t j = 0; j < counterWords && carry != 0; ++j) {
            x[j] += carry;
            carry = x[j] < carry ? 1 : 0;
        }
        if (carry != 0) return 1;
    }
    return 0;
}

int processBlock(HashState* state) {
    if (searchPoint(state, state->blockCount) != 0) return 1;
    pointAdd(&state->runningSum, &state->runningSum, &state->candidate, state->curve);
    if (++state->blockCount[0] == 0) {
        // A 64-bit index field holds at most 2^64 block indices.
        if (state->counterWords * wordBits == 64 || ++state->blockCount[1] == 0) return 2;
    }
    state->bufferedBytes = 0;
    return 0;
}

int absorbBlock(HashState* state) {
    Word* block = blockField(state);
    const std::size_t n = blockWords(state);
    blockToWords(block, n);
    wordsXor(state->checksum, state->checksum, block, n);
    return processBlock(state);
}

HashReturn absorbBytes(HashState* state, const BitSequence* message, std::uint64_t byteCount) {
    if (byteCount == 0) return SUCCESS;
    unsigned char* area = blockArea(state);
    const std::size_t blockBytes = state->blockBytes;

    if (state->bufferedBytes != 0) {
        const std::size_t missing = blockBytes - state->bufferedBytes;
        if (missing > byteCount) {
            std::memcpy(area + state->bufferedBytes, message, byteCount);
            state->bufferedBytes += static_cast<Word>(byteCount);
            return SUCCESS;
        }
        std::memcpy(area + state->bufferedBytes, message, missing);
        if (absorbBlock(state) != 0) return FAIL;
        message += missing;
        byteCount -= missing;
    }
    while (byteCount >= blockBytes) {
        std::memcpy(area, message, blockBytes);
        if (absorbBlock(state) != 0) return FAIL;
        message += blockBytes;
        byteCount -= blockBytes;
    }
    if (byteCount > 0) {
        std::memcpy(area, message, byteCount);
        state->bufferedBytes = static_cast<Word>(byteCount);
    }
    return SUCCESS;
}

}  // namespace curvehash
