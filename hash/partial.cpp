// Partial states: a HashState over a range that ends on a block boundary,
// summed down to one point, and its merging.
#include "hash/partial.h"

#include "curve/on_curve.h"
#include "curve/point_words.h"
#include "field/field.h"
#include "hash/block.h"
#include "hash/parameter_sets.h"
#include "hash/partial_counts.h"
#include "hash/point_pool.h"
#include "hash/state_checks.h"

namespace curvehash {
namespace {

// The parameter set of a result's digest length, or null.
const ParameterSet* parameterSetOfResult(const PartialResult* result) {
    return result->digestBits <= 512 ? parameterSetOf(static_cast<int>(result->digestBits)) : nullptr;
}

// A block count, alone or as blocks 0 to n - 1 of a message, within both limits.
bool blockCountFits(const ParameterSet* row, Count128 n) {
    return blockEndFits(row->counterBits, n) && blockBitsFit(row->blockBytes, n);
}

// No bit at m or above in any of the element's Words.
bool elementReduced(const FieldElement& element, const CurveParams* curve) {
    return fieldIsReduced(curve->field, element.data()) &&
           wordsAreZero(element.data() + curve->wordCount, fieldElementWords - curve->wordCount);
}

}  // namespace

bool IsValidPartial(const PartialResult* result) {
    const ParameterSet* row = parameterSetOfResult(result);
    if (row == nullptr) return false;
    const CurveParams* curve = row->curve;
    const Count128 n = toCount(result->blockCount);
    if (!blockCountFits(row, n)) return false;
    const std::size_t checksumWords = 8 * row->blockBytes / wordBits;
    if (!wordsAreZero(result->checksum + checksumWords, 256 / wordBits - checksumWords)) return false;
    const Point* sum = &result->sum;
    if (!elementReduced(sum->x, curve) || !elementReduced(sum->y, curve)) return false;
    const bool infinity = isInfinity(sum, curve->wordCount);
    if (n == 0) return infinity && wordsAreZero(result->checksum, checksumWords);
    // A sum of block points lies in the subgroup of odd order, where x has
    // the trace of a (1); this also keeps out the 2-torsion point (0, sqrt b).
    return infinity || (fieldTrace(curve->field, sum->x.data()) == 1 && pointOnCurve(sum, curve));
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
    if (into->digestBits != other->digestBits || !IsValidPartial(into) || !IsValidPartial(other)) return FAIL;
    const ParameterSet* row = parameterSetOfResult(into);
    const CurveParams* curve = row->curve;
    const Count128 count = toCount(into->blockCount) + toCount(other->blockCount);
    if (count < toCount(other->blockCount) || !blockCountFits(row, count)) return FAIL;
    fromCount(into->blockCount, count);
    for (std::size_t j = 0; j < 256 / wordBits; ++j) into->checksum[j] ^= other->checksum[j];
    pointAdd(&into->sum, &into->sum, &other->sum, curve);
    return SUCCESS;
}

HashReturn ResumeFromPartial(HashState* state, const PartialResult* merged) {
    if (parameterSetOfResult(merged) == nullptr || Init(state, static_cast<int>(merged->digestBits)) != SUCCESS)
        return BAD_HASHLEN;
    // The merged ranges are the blocks 0 to n - 1, within the index limit,
    // and their 8 * blockBytes * n bits fit the 128-bit bit count.
    if (!IsValidPartial(merged)) return FAIL;
    state->blockCount[0] = merged->blockCount[0];
    state->blockCount[1] = merged->blockCount[1];
    fromCount(state->bitCount, toCount(merged->blockCount) * (8 * state->blockBytes));
    for (std::size_t j = 0; j < blockWords(state); ++j) state->checksum[j] = merged->checksum[j];
    if (!isInfinity(&merged->sum, state->curve->wordCount)) poolAppend(&state->runningSum, merged->sum, state->curve);
    return SUCCESS;
}

}  // namespace curvehash
