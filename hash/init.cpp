// Init: choose the parameter set of a digest length and clear the state.
#include <array>

#include "hash/hash_interface.h"
#include "hash/parameter_sets.h"
#include "hash/trace_mask.h"

namespace curvehash {
namespace {

constexpr std::array<ParameterSet, 4> parameterSets{{
    {224, 16, 64, &curveB283},
    {256, 16, 64, &curveB283},
    {384, 24, 64, &curveB409},
    {512, 32, 128, &curveB571},
}};

}  // namespace

const ParameterSet* parameterSetOf(int digestBits) {
    for (const ParameterSet& row : parameterSets)
        if (row.digestBits == digestBits) return &row;
    return nullptr;
}

HashReturn Init(HashState* state, int digestBits) {
    state->bufferedBytes = 0;
    state->blockCount[0] = state->blockCount[1] = 0;
    state->firstBlock[0] = state->firstBlock[1] = 0;
    state->bitCount[0] = state->bitCount[1] = 0;
    state->trailingBits = 0;

    const ParameterSet* row = parameterSetOf(digestBits);
    if (row == nullptr) return BAD_HASHLEN;

    state->digestBits = static_cast<Word>(row->digestBits);
    state->blockBytes = row->blockBytes;
    state->digestBytes = static_cast<Word>(row->digestBits / 8);
    state->counterWords = row->counterBits / wordBits;
    state->curve = row->curve;

    state->traceMask = traceMask(row->curve);

    // The batch and the pool are written before they are read; only their
    // counts need clearing.
    for (Word& w : state->checksum) w = 0;
    state->pendingBlocks = 0;
    state->runningSum.count = 0;
    return SUCCESS;
}

}  // namespace curvehash
