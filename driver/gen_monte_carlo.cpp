// genMonteCarlo: a chain of hashes of 1024-bit messages, each built from the
// digest before it and the message before it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "driver/kat_generators.h"
#include "driver/kat_run.h"
#include "driver/kat_text.h"
#include "driver/monte_carlo_ahead.h"
#include "driver/monte_carlo_chain.h"

namespace kat {

namespace {

constexpr int chainBytes = monteCarloMessageBytes;  // seed, message: 1024 bits

const GeneratorTexts monteCarloTexts = {
    "genMonteCarlo", "MonteCarlo.txt", "MonteCarlo_%d.%stxt",
    "genMonteCarlo: Couldn't read Algorithm Name\n",
    "genMonteCarlo: Couldn't read Principal Submitter\n",
    true, "finished MonteCarloKAT for <%d>\n"};

const char* const seedMarker = "Seed = ";

// Consumes the rest of the line, as the header copy does behind a header
// marker; false at the end of the stream.
bool skipLine(std::FILE* stream) {
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        if (c == '\n') {
            return true;
        }
    }
    return false;
}

}  // namespace

bool readMonteCarloSeed(const KatOptions& options, unsigned char (&seed)[monteCarloMessageBytes]) {
    std::FILE* in = openTemplate(options, monteCarloTexts.templateName);
    if (in == nullptr) {
        return false;
    }
    const bool found = seekMarker(in, "# Algorithm Name:") && skipLine(in) &&
                       seekMarker(in, "# Principal Submitter:") && skipLine(in) &&
                       scanHexField(in, seed, monteCarloMessageBytes, seedMarker);
    std::fclose(in);
    return found;
}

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
    if (!scanHexField(in, seed, chainBytes, seedMarker)) {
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
    // A chain computed ahead gives the groups' digests; otherwise the chain
    // runs here.
    const MonteCarloAhead::Chain* ahead =
        options.monteCarloAhead != nullptr ? options.monteCarloAhead->claim(digestBits, seed, inner, outer) : nullptr;
    for (int j = 0; j < outer; ++j) {
        const std::uint64_t done = static_cast<std::uint64_t>(j) * static_cast<std::uint64_t>(std::max(inner, 0));
        if (ahead != nullptr) {
            run.progress().update(done, total);
            std::memcpy(seed, options.monteCarloAhead->groupDigest(ahead, j), static_cast<std::size_t>(digestBytes));
        } else {
            for (int i = 0; i < inner; ++i) {
                run.progress().update(done + static_cast<std::uint64_t>(i), total);
                monteCarloStep(digestBits, message, seed);
            }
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
