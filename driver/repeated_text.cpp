#include "driver/repeated_text.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "driver/thread_budget.h"
#include "hash/parallel.h"

namespace kat {

namespace {

// A chunk gives every thread about this much work, so that starting the
// threads costs little beside it, while the progress line still moves
// several times a second; beyond maxChunkBytes the threads share less each,
// so that the buffer stays small.
constexpr std::uint64_t bytesPerThread = 1u << 20;
constexpr std::uint64_t maxChunkBytes = 64u << 20;

// Repetitions in one chunk: a multiple of `period`, near the target size.
std::uint64_t chunkSize(std::uint64_t period, unsigned threads, std::uint64_t requested) {
    if (requested == 0) {
        requested = std::min(std::max<std::uint64_t>(threads, 1) * bytesPerThread, maxChunkBytes) / repeatedTextBytes;
    }
    return std::max<std::uint64_t>(1, requested / period) * period;
}

}  // namespace

curvehash::HashReturn updateRepeatedText(curvehash::HashState* state, const unsigned char* text,
                                         std::uint64_t repeat, unsigned threads, const RepeatProgress& progress,
                                         std::uint64_t chunkRepetitions, const ThreadBudget* budget) {
    if (repeat == 0) {
        return curvehash::SUCCESS;
    }
    // The smallest run of repetitions that ends on a block boundary; a chunk
    // of a multiple of it leaves the state between chunks as it found it,
    // with no bytes waiting, and the next chunk starts with the same text.
    const std::uint64_t blockBytes = state->blockBytes;
    const std::uint64_t period = std::lcm<std::uint64_t>(repeatedTextBytes, blockBytes) / repeatedTextBytes;
    const std::uint64_t chunk = std::min(repeat, chunkSize(period, threads, chunkRepetitions));
    std::vector<unsigned char> buffer(chunk * repeatedTextBytes);
    for (std::uint64_t i = 0; i < chunk; ++i) {
        std::memcpy(buffer.data() + i * repeatedTextBytes, text, repeatedTextBytes);
    }
    for (std::uint64_t done = 0; done < repeat;) {
        const std::uint64_t count = std::min(chunk, repeat - done);
        const curvehash::DataLength bits = 8 * repeatedTextBytes * count;
        const unsigned chunkThreads = budget != nullptr ? std::min(threads, budget->available()) : threads;
        if (const auto r = curvehash::UpdateParallel(state, buffer.data(), bits, chunkThreads);
            r != curvehash::SUCCESS) {
            return r;
        }
        done += count;
        if (progress) {
            progress(done, repeat);
        }
    }
    return curvehash::SUCCESS;
}

}  // namespace kat
