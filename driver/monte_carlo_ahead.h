// The Monte Carlo chains of a whole run, computed ahead of their generators.
//
// A chain depends on nothing but its seed, its digest length and its group
// sizes: not on the result files, nor on any other generator. So the run
// starts the chains on threads of their own while the generators before
// them work (the extremely-long messages above all), and genMonteCarlo,
// when its turn comes and the seed it has read is the one the chains began
// with, writes each group's digest as soon as it is ready. Only the
// generator writes, in its usual place in the run: a run that stops at an
// earlier generator leaves no Monte Carlo file, and ending it cancels the
// chains.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "driver/kat_options.h"
#include "driver/monte_carlo_chain.h"
#include "driver/thread_budget.h"

namespace kat {

class MonteCarloAhead {
public:
    struct Chain {
        enum class State { waiting, computing, takenBack };

        int digestBits = 0;
        std::size_t digestBytes = 0;
        State state = State::waiting;
        int groupsDone = 0;
        std::vector<unsigned char> groupDigests;  // outer * digestBytes
    };

    // Starts up to `workers` threads on the chains of `digestLengths`, which
    // they take in the order given, one chain per thread at a time, from
    // `seed` in `outer` groups of `inner` hashes. A worker holds a loan of
    // `budget` while it computes a chain. A thread that cannot be started
    // leaves its chains to the others, or, when none started, to the
    // generators.
    MonteCarloAhead(const unsigned char (&seed)[monteCarloMessageBytes], std::span<const int> digestLengths, int inner,
                    int outer, unsigned workers, ThreadBudget& budget);

    // Cancels the chains still being computed and joins the threads.
    ~MonteCarloAhead();

    MonteCarloAhead(const MonteCarloAhead&) = delete;
    MonteCarloAhead& operator=(const MonteCarloAhead&) = delete;

    // The chain that a generator with these inputs writes, or nullptr when
    // none is computed for them: another digest length, seed or group size,
    // or a chain that no worker has taken yet, which the generator then
    // takes back to compute itself.
    const Chain* claim(int digestBits, const unsigned char (&seed)[monteCarloMessageBytes], int inner, int outer);

    // Whether a worker has taken the chain of digestBits, so that claim
    // will give it (for the tests, which cannot time a worker's start).
    bool taken(int digestBits);

    // Waits until group `group` (0 <= group < outer) of a claimed chain is
    // done and returns its last digest, digestBits / 8 bytes (at most 128).
    const unsigned char* groupDigest(const Chain* chain, int group);

private:
    void work();
    void compute(Chain& chain);

    unsigned char seed_[monteCarloMessageBytes];
    int inner_;
    int outer_;
    ThreadBudget& budget_;
    std::vector<Chain> chains_;  // fixed at construction
    std::mutex mutex_;           // guards every chain's state and groupsDone
    std::condition_variable groupDone_;
    std::atomic<bool> cancelled_{false};
    std::vector<std::thread> workers_;
};

// Reads the seed of the Monte Carlo template the way genMonteCarlo will
// find it (behind the two header lines), for the chains computed ahead.
// Returns false when the template, a header line or the seed is missing;
// the generator reports that in its turn.
bool readMonteCarloSeed(const KatOptions& options, unsigned char (&seed)[monteCarloMessageBytes]);

}  // namespace kat
