#include <algorithm>
#include <iterator>
#include <optional>

#include "driver/kat_generators.h"
#include "driver/monte_carlo_ahead.h"
#include "driver/thread_budget.h"

namespace kat {

KatResult runKatGenerators(const KatOptions& options) {
    using Generator = KatResult (*)(int, const KatOptions&);
    static constexpr int digestLengths[] = {224, 256, 384};
    static constexpr Generator generators[] = {genShortMsg, genLongMsg, genExtremelyLongMsg, genMonteCarlo};

    // With more than one thread, the Monte Carlo chains run from the start
    // on threads of their own (at most one per chain, and one thread always
    // stays with the generators), beside the extremely-long messages, which
    // take the rest of the budget. On one thread the run is the plain
    // sequence.
    ThreadBudget budget(options.threads);
    KatOptions runOptions = options;
    runOptions.threadBudget = &budget;
    std::optional<MonteCarloAhead> ahead;
    unsigned char seed[monteCarloMessageBytes];
    if (budget.total() > 1 && options.templateStream == nullptr && readMonteCarloSeed(options, seed)) {
        const unsigned workers = std::min<unsigned>(std::size(digestLengths), budget.total() - 1);
        ahead.emplace(seed, digestLengths, options.monteCarloInner, options.monteCarloOuter, workers, budget);
        runOptions.monteCarloAhead = &*ahead;
    }

    for (const int digestBits : digestLengths) {
        for (const Generator generator : generators) {
            if (const KatResult code = generator(digestBits, runOptions); code != katSuccess) {
                return code;
            }
        }
    }
    return katSuccess;
}

}  // namespace kat
