// genMonteCarlo: a chain of hashes of 1024-bit messages, each built from the
// digest before it and the message before it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "driver/kat_generators.h"
#include "driver/kat_run.h"
#include "driver/kat_text.h"
#include "driver/monte_carlo_chain.h"

namespace kat {

namespace {

constexpr int chainBytes = monteCarloMessageBytes;  // seed, message: 1024 bits

const GeneratorTexts monteCarloTexts = {
    "genMonteCarlo", "MonteCarlo.txt", "MonteCarlo_%d.%stxt",
    "genMonteCarlo: Couldn't read Algorithm Name\n",
    "genMonteCarlo: Couldn't read Principal Submitter\n",
    true, "finished MonteCarloKAT for <%d>\n"};

}  // namespace

KatResult genMonteCarlo(int digestBits, const KatOptions& options) {
    GeneratorRun run(monteCarloTexts, digestBits, options);
    if (const KatResult code = run.start(); code != katSuccess) {
        return code;
    }
    std::FILE* in = run.templateStream();
    std::FILE* out = run.resultStream();

    // The seed buffer receives the seed, then each digest at its front.
    unsigned char seed[chainBytes];
    unsigned char message[chainBytes];
    if (!scanHexField(in, seed, chainBytes, "Seed = ")) {
        return run.fail(katDataError, "ERROR: unable to read 'Seed' from <MonteCarlo.txt>\n");
    }
    std::memcpy(message, seed, chainBytes);
    std::fprintf(out, "%s", "Seed = ");
    for (const unsigned char byte : seed) {
        std::fprintf(out, "%02X", byte);
    }
    std::fprintf(out, "\n");
    if (!run.writesIntact()) {
        return katFileError;
    }

    const int digestBytes = std::clamp(digestBits / 8, 0, chainBytes);
    const int inner = options.monteCarloInner;
    const int outer = options.monteCarloOuter;
    const std::uint64_t total = static_cast<std::uint64_t>(std::max(inner, 0)) * static_cast<std::uint64_t>(std::max(outer, 0));
    for (int j = 0; j < outer; ++j) {
        for (int i = 0; i < inner; ++i) {
            run.progress().update(static_cast<std::uint64_t>(j) * static_cast<std::uint64_t>(inner) + static_cast<std::uint64_t>(i), total);
            monteCarloStep(digestBits, message, seed);
        }
        std::fprintf(out, "\nj = %d\n", j);
        writeHexLine(out, "MD = ", seed, digestBytes);
        if (!run.writesIntact()) {
            return katFileError;
        }
    }
    return run.finish();
}

}  // namespace kat
