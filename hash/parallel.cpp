// Interim: the one-thread calls, until the partial states land.
#include "hash/parallel.h"

namespace curvehash {

HashReturn HashParallel(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest,
                        unsigned /*threads*/) {
    return Hash(digestBits, message, dataBits, digest);
}

HashReturn UpdateParallel(HashState* state, const BitSequence* message, DataLength dataBits, unsigned /*threads*/) {
    return Update(state, message, dataBits);
}

}  // namespace curvehash
