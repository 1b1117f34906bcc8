#include "driver/kat_generators.h"

namespace kat {

KatResult runKatGenerators(const KatOptions& options) {
    using Generator = KatResult (*)(int, const KatOptions&);
    static constexpr int digestLengths[] = {224, 256, 384};
    static constexpr Generator generators[] = {genShortMsg, genLongMsg, genExtremelyLongMsg, genMonteCarlo};
    for (const int digestBits : digestLengths) {
        for (const Generator generator : generators) {
            if (const KatResult code = generator(digestBits, options); code != katSuccess) {
                return code;
            }
        }
    }
    return katSuccess;
}

}  // namespace kat
