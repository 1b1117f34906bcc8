// Update: count the bits, collect complete blocks, keep the rest buffered.
#include "hash/block.h"
#include "hash/partial_counts.h"
#include "hash/state_checks.h"

namespace curvehash {

HashReturn Update(HashState* state, const BitSequence* message, DataLength dataBits) {
    checkHashState(state);
    // A partial byte ended the message; refuse more without touching anything.
    if (state->trailingBits != 0) return FAIL;

    if (!countBits(state, dataBits)) return BIT_COUNT_OVERFLOW;
    if (!moreBlocksFit(state, (state->bufferedBytes + dataBits / 8) / state->blockBytes)) return FAIL;

    const DataLength wholeBytes = dataBits / 8;
    if (absorbBytes(state, message, wholeBytes) != SUCCESS) return FAIL;

    // A partial byte ends the message; Final pads it as Hash does.
    if (const unsigned trailing = dataBits % 8; trailing != 0)
        keepPartialByte(state, message[wholeBytes], trailing);
    checkHashState(state);
    return SUCCESS;
}

}  // namespace curvehash
