// Final and its closing steps: padding, the checksum block, k * G, digest.
#include "hash/final.h"

#include <cstring>

#include "hash/block.h"

namespace curvehash {

void shiftRightOne(const Word* source, std::size_t n, Word* target) {
    // From the top Word down: bit 0 of Word j + 1 is read before target Word
    // j + 1 can overwrite it when target is source.
    Word carryIn = 0;
    for (std::size_t j = n; j-- > 0;) {
        const Word w = source[j];
        target[j] = (w >> 1) | (carryIn << (wordBits - 1));
        carryIn = w & 1;
    }
}

void copyReversed(const Word* source, std::size_t byteCount, BitSequence* target) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(source);
    for (std::size_t i = 0; i < byteCount; ++i) target[i] = bytes[byteCount - 1 - i];
}

int absorbPaddedBlock(HashState* state) {
    unsigned char* area = blockArea(state);
    const std::size_t buffered = state->bufferedBytes;
    const unsigned trailing = static_cast<unsigned>(state->trailingBits);
    area[buffered] = trailing == 0
                         ? 0x80
                         : static_cast<unsigned char>((area[buffered] & lastByteMask[trailing]) |
                                                      lastBytePad[trailing]);
    std::memset(area + buffered + 1, 0, state->blockBytes - buffered - 1);
    return absorbBlock(state);
}

int absorbChecksumBlock(HashState* state) {
    // The checksum is kept converted and goes in as it is.
    std::memcpy(blockField(state), state->checksum, blockWords(state) * sizeof(Word));
    if (searchPoint(state, state->bitCount) != 0) return 1;
    pointAdd(&state->runningSum, &state->runningSum, &state->candidate, state->curve);
    return 0;
}

void writeDigest(HashState* state, BitSequence* digest) {
    const CurveParams* curve = state->curve;
    const std::size_t wordCount = curve->wordCount;
    Word* scalar = state->candidate.x.data();
    // k = x(S) >> 1, not reduced modulo the group order. fixedBaseMul reads
    // it before it writes candidate.
    shiftRightOne(state->runningSum.x.data(), wordCount, scalar);
    fixedBaseMul(&state->candidate, wordCount, scalar, curve);
    pointAdd(&state->runningSum, &state->runningSum, &state->candidate, curve);
    shiftRightOne(state->runningSum.x.data(), wordCount, state->runningSum.x.data());
    copyReversed(state->runningSum.x.data(), state->digestBytes, digest);
}

HashReturn Final(HashState* state, BitSequence* digest) {
    if (absorbPaddedBlock(state) != 0) return FAIL;
    if (absorbChecksumBlock(state) != 0) return FAIL;
    writeDigest(state, digest);
    return SUCCESS;
}

}  // namespace curvehash
