// Hash: Init, the whole message and Final on a state of its own.
#include "hash/block.h"

namespace curvehash {

HashReturn Hash(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest) {
    HashState state;  // Init clears every field the computation reads
    if (Init(&state, digestBits) != SUCCESS) return BAD_HASHLEN;
    state.bitCount[0] = dataBits;

    const DataLength wholeBytes = dataBits / 8;
    if (absorbBytes(&state, message, wholeBytes) != SUCCESS) return FAIL;
    if (const unsigned trailing = dataBits % 8; trailing != 0)
        keepPartialByte(&state, message[wholeBytes], trailing);
    return Final(&state, digest);
}

}  // namespace curvehash
