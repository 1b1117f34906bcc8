#include "driver/kat_generators.h"

namespace curvehash {

int runKatGenerators(const KatOptions& options) {
    using Generator = int (*)(int, const KatOptions&);
    static constexpr int digestLengths[] = {224, 256, 384};
    static constexpr Generator generators[] = {genShortMsg, genLongMsg, genExtremelyLongMsg, genMonteCarlo};
    for (const int digestBits : digestLengths) {
        for (const Generator generator : generators) {
            if (const int code = generator(digestBits, options); code != 0) {
                return code;
            }
        }
    }
    return 0;
}

}  // namespace curvehash
