// The invariants of a HashState between calls, checked by the checking
// build (field/verify.h) where Update and Final begin and end; in any other
// build this is empty.
#pragma once

#include "field/verify.h"
#include "hash/hash_interface.h"
#include "hash/parameter_sets.h"
#include "hash/trace_mask.h"

namespace curvehash {

// The parameters Init took from the digest length's row are still there.
inline bool holdsItsParameterSet(const HashState* state) {
    const ParameterSet* row = parameterSetOf(static_cast<int>(state->digestBits));
    return row != nullptr && state->blockBytes == row->blockBytes &&
           state->counterWords * wordBits == row->counterBits && state->curve == row->curve;
}

inline void checkHashState([[maybe_unused]] const HashState* state) {
    CURVEHASH_VERIFY_CHECK(state->digestBytes * 8 == state->digestBits);
    CURVEHASH_VERIFY_CHECK(holdsItsParameterSet(state));
    CURVEHASH_VERIFY_CHECK(state->traceMask == traceMask(state->curve));
    // A complete block never waits in the input buffer, a full batch is
    // always searched at once, and a partial byte has 1 to 7 bits.
    CURVEHASH_VERIFY_CHECK(state->bufferedBytes < state->blockBytes);
    CURVEHASH_VERIFY_CHECK(state->trailingBits < 8);
    CURVEHASH_VERIFY_CHECK(state->pendingBlocks < searchBatchBlocks);
    CURVEHASH_VERIFY_CHECK(state->runningSum.count <= pointPoolCapacity);
}

}  // namespace curvehash
