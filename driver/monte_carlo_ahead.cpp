/*
 * Computes Monte Carlo chains on worker threads while the caller does other work, and hands over
 * each group's digest as it becomes ready. The constructor fills chains_ before the first thread
 * starts; work then takes waiting chains in order and compute runs them. On the caller's side,
 * claim either yields a chain that a worker has taken or withdraws it from the workers, and
 * groupDigest waits for its groups. States, group counts and stored digests pass between threads
 * under mutex_, with groupDone_ signalling each finished group.
 */
#include "driver/monte_carlo_ahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace kat {

MonteCarloAhead::MonteCarloAhead(const unsigned char (&seed)[monteCarloMessageBytes],
                                 std::span<const int> digestLengths, int inner, int outer, unsigned workers,
                                 ThreadBudget& budget)
    : inner_(inner), outer_(std::max(outer, 0)), budget_(budget), chains_(digestLengths.size()) {
    std::memcpy(seed_, seed, sizeof seed_);
    for (std::size_t i = 0; i < chains_.size(); ++i) {
        Chain& chain = chains_[i];
        chain.digestBits = digestLengths[i];
        chain.digestBytes = static_cast<std::size_t>(std::clamp(chain.digestBits / 8, 0, monteCarloMessageBytes));
        // Sized once for all groups, so the pointers groupDigest returns stay valid while a worker
        // writes later groups. For 224 bits and 100 groups this is 100 * 28 = 2800 bytes.
        chain.groupDigests.resize(static_cast<std::size_t>(outer_) * chain.digestBytes);
    }
    workers = std::min<unsigned>(workers, static_cast<unsigned>(chains_.size()));
    for (unsigned i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // the chains stay with the workers that did start, or with the generators
        }
    }
}

MonteCarloAhead::~MonteCarloAhead() {
    cancelled_.store(true, std::memory_order_relaxed);
    for (std::thread& worker : workers_) {
        // The workers use the mutex, the condition variable and chains_, which are destroyed after
        // this body, so they must have ended by then.
        worker.join();
    }
}

void MonteCarloAhead::work() {
    for (;;) {
        // The loan is held before a chain shows as taken.
        const ThreadBudget::Loan loan(budget_);
        Chain* next = nullptr;
        {
            const std::lock_guard lock(mutex_);
            for (Chain& chain : chains_) {
                if (chain.state == Chain::State::waiting) {
                    chain.state = Chain::State::computing;
                    next = &chain;
                    break;
                }
            }
        }
        if (next == nullptr || cancelled_.load(std::memory_order_relaxed)) {
            return;
        }
        compute(*next);
    }
}

void MonteCarloAhead::compute(Chain& chain) {
    // The same buffers as genMonteCarlo's: the digest buffer starts as the
    // seed, and Hash writes the digest at its front.
    unsigned char message[monteCarloMessageBytes];
    unsigned char digest[monteCarloMessageBytes];
    std::memcpy(message, seed_, sizeof message);
    std::memcpy(digest, seed_, sizeof digest);
    for (int group = 0; group < outer_; ++group) {
        for (int i = 0; i < inner_; ++i) {
            // Checked before each hash, so that a worker finishes at most the current step once it
            // sees the flag, and the destructor's join stays short.
            if (cancelled_.load(std::memory_order_relaxed)) {
                return;
            }
            monteCarloStep(chain.digestBits, message, digest);
        }
        {
            // The copy and the count change under one lock: a reader that sees groupsDone at 3
            // finds groups 0 to 2 complete.
            const std::lock_guard lock(mutex_);
            std::memcpy(chain.groupDigests.data() + static_cast<std::size_t>(group) * chain.digestBytes, digest,
                        chain.digestBytes);
            chain.groupsDone = group + 1;
        }
        groupDone_.notify_all();
    }
}

const MonteCarloAhead::Chain* MonteCarloAhead::claim(int digestBits,
                                                     const unsigned char (&seed)[monteCarloMessageBytes], int inner,
                                                     int outer) {
    if (inner != inner_ || std::max(outer, 0) != outer_ || std::memcmp(seed, seed_, sizeof seed_) != 0) {
        return nullptr;
    }
    const std::lock_guard lock(mutex_);
    for (Chain& chain : chains_) {
        if (chain.digestBits != digestBits) {
            continue;
        }
        // Workers take only waiting chains, so this keeps the caller and a worker from computing
        // the same one.
        if (chain.state == Chain::State::waiting) {
            chain.state = Chain::State::takenBack;
        }
        // A finished chain also stays in the computing state, so it can still be claimed.
        return chain.state == Chain::State::computing ? &chain : nullptr;
    }
    return nullptr;
}

bool MonteCarloAhead::taken(int digestBits) {
    const std::lock_guard lock(mutex_);
    for (const Chain& chain : chains_) {
        if (chain.digestBits == digestBits) {
            return chain.state == Chain::State::computing;
        }
    }
    return false;
}

const unsigned char* MonteCarloAhead::groupDigest(const Chain* chain, int group) {
    std::unique_lock lock(mutex_);
    groupDone_.wait(lock, [&] { return chain->groupsDone > group; });
    // The worker writes only the groups after this one from now on.
    return chain->groupDigests.data() + static_cast<std::size_t>(group) * chain->digestBytes;
}

}  // namespace kat
