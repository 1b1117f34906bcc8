// Partial states: a HashState over a range that ends on a block boundary,
// summed down to one point, and its merging.
#include "hash/partial.h"

#include "curve/point_words.h"
#include "hash/block.h"
#include "hash/parameter_sets.h"
#include "hash/partial_counts.h"
#include "hash/point_pool.h"
#include "hash/state_checks.h"

namespace curvehash {
bool partialBitsFit(const PartialResult* result) {
    const ParameterSet* row = result->digestBits <= 512 ? parameterSetOf(static_cast<int>(result->digestBits)) : nullptr;
    return row != nullptr && toCount(result->blockCount) <= ~Count128{0} / (8 * row->blockBytes);
}

HashReturn NeutralPartial(PartialResult* result, int digestBits) {
    if (parameterSetOf(digestBits) == nullptr) return BAD_HASHLEN;
    *result = PartialResult{};
    result->digestBits = static_cast<Word>(digestBits);
    return SUCCESS;
}

HashReturn InitPartial(HashState* state, int digestBits, std::uint64_t firstBlock) {
    if (const HashReturn result = Init(state, digestBits); result != SUCCESS) return result;
    state->blockCount[0] = state->firstBlock[0] = firstBlock;
    return SUCCESS;
}

HashReturn FinalPartial(HashState* state, PartialResult* result) {
    checkHashState(state);
    if (state->bufferedBytes != 0 || state->trailingBits != 0) return FAIL;
    if (flushBlocks(state) != AbsorbResult::absorbed) return FAIL;
    const std::size_t n = blockWords(state);
    result->digestBits = state->digestBits;
    fromCount(result->blockCount, toCount(state->blockCount) - toCount(state->firstBlock));
    for (std::size_t j = 0; j < 256 / wordBits; ++j) result->checksum[j] = j < n ? state->checksum[j] : 0;
    ProjectivePoint sum;
    poolSum(&state->runningSum, &sum, state->curve);
    result->sum = Point{};
    projectiveToAffine(&result->sum, &sum, state->curve);
    return SUCCESS;
}

HashReturn MergePartials(PartialResult* into, const PartialResult* other) {
    if (into->digestBits != other->digestBits) return FAIL;
    const ParameterSet* row = parameterSetOf(static_cast<int>(into->digestBits));
    if (row == nullptr) return FAIL;
    const CurveParams* curve = row->curve;
    const Count128 count = toCount(into->blockCount) + toCount(other->blockCount);
    if (count < toCount(other->blockCount)) return FAIL;
    fromCount(into->blockCount, count);
    for (std::size_t j = 0; j < 256 / wordBits; ++j) into->checksum[j] ^= other->checksum[j];
    pointAdd(&into->sum, &into->sum, &other->sum, curve);
    return SUCCESS;
}

HashReturn ResumeFromPartial(HashState* state, const PartialResult* merged) {
    if (Init(state, static_cast<int>(merged->digestBits)) != SUCCESS) return BAD_HASHLEN;
    // The merged ranges are the blocks 0 to n - 1: 8 * blockBytes * n bits,
    // which must fit the 128-bit bit count.
    if (!partialBitsFit(merged)) return FAIL;
    state->blockCount[0] = merged->blockCount[0];
    state->blockCount[1] = merged->blockCount[1];
    fromCount(state->bitCount, toCount(merged->blockCount) * (8 * state->blockBytes));
    for (std::size_t j = 0; j < blockWords(state); ++j) state->checksum[j] = merged->checksum[j];
    if (!isInfinity(&merged->sum, state->curve->wordCount)) poolAppend(&state->runningSum, merged->sum, state->curve);
    return SUCCESS;
}

}  // namespace curvehash
