// Final and its closing steps: padding, the checksum block, k * G, digest.
#include "hash/final.h"

#include <cstring>

#include "hash/point_pool.h"
#include "hash/state_checks.h"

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
    // Byte i of the integer is bits 8i to 8i + 7, wherever the host keeps them.
    for (std::size_t i = 0; i < byteCount; ++i) {
        const std::size_t bit = 8 * (byteCount - 1 - i);
        target[i] = static_cast<BitSequence>(source[bit / wordBits] >> (bit % wordBits));
    }
}

AbsorbResult collectPaddedBlock(HashState* state) {
    unsigned char* buffer = state->inputBuffer.data();
    const std::size_t buffered = state->bufferedBytes;
    const unsigned trailing = static_cast<unsigned>(state->trailingBits);
    buffer[buffered] = trailing == 0
                           ? 0x80
                           : static_cast<unsigned char>((buffer[buffered] & lastByteMask[trailing]) |
                                                        lastBytePad[trailing]);
    std::memset(buffer + buffered + 1, 0, state->blockBytes - buffered - 1);
    state->bufferedBytes = 0;
    return collectBlock(state, buffer);
}

AbsorbResult collectChecksumBlock(HashState* state) {
    // The checksum is kept converted and goes in as it is.
    return collectConverted(state, state->checksum, state->bitCount);
}

void writeDigest(const HashState* state, const ProjectivePoint& sum, BitSequence* digest) {
    const CurveParams* curve = state->curve;
    const std::size_t wordCount = curve->wordCount;
    // k = x(S) >> 1, not reduced modulo the group order; T = k G + S, of
    // which only x is needed. S in lambda coordinates costs the same
    // inversion as affine ones and goes into the sum of k G as one more
    // table entry; infinity and the point with x = 0 are added apart.
    FieldElement scalar{};
    Point T;
    LambdaAffinePoint lambdaSum;
    if (projectiveToLambdaAffine(&lambdaSum, &sum, curve)) {
        shiftRightOne(lambdaSum.x.data(), wordCount, scalar.data());
        fixedBaseMulAddX(T.x.data(), wordCount, scalar.data(), &lambdaSum, curve);
    } else {
        Point affineSum;
        projectiveToAffine(&affineSum, &sum, curve);
        shiftRightOne(affineSum.x.data(), wordCount, scalar.data());
        ProjectivePoint R;
        fixedBaseMulProjective(&R, wordCount, scalar.data(), curve);
        projectiveAddAffine(&R, &R, &affineSum, curve);
        projectiveToAffine(&T, &R, curve);
    }
    shiftRightOne(T.x.data(), wordCount, T.x.data());
    copyReversed(T.x.data(), state->digestBytes, digest);
}

HashReturn Final(HashState* state, BitSequence* digest) {
    checkHashState(state);
    if (collectPaddedBlock(state) != AbsorbResult::absorbed) return FAIL;
    if (collectChecksumBlock(state) != AbsorbResult::absorbed) return FAIL;
    if (flushBlocks(state) != AbsorbResult::absorbed) return FAIL;
    CURVEHASH_VERIFY_CHECK(state->pendingBlocks == 0);
    ProjectivePoint sum;
    poolSum(&state->runningSum, &sum, state->curve);
    writeDigest(state, sum, digest);
    return SUCCESS;
}

}  // namespace curvehash
