// Splitting a message's whole blocks over threads: one partial state per
// range, merged on the calling thread.
#include "hash/parallel.h"

#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

#include "curve/point_words.h"
#include "hash/block.h"
#include "hash/parallel_split.h"
#include "hash/partial_counts.h"
#include "hash/point_pool.h"
#include "hash/state_checks.h"

namespace curvehash {
namespace {

// The merged result of `blocks` whole blocks at `message`, the first of them
// block `firstBlock`, cut into split.ranges ranges that split.threads
// threads take in turn: the calling thread and threads of its own (fewer
// when a thread cannot be started).
HashReturn hashBlocks(int digestBits, const BitSequence* message, std::uint64_t firstBlock, std::uint64_t blocks,
                      std::size_t blockBytes, ParallelSplit split, PartialResult* merged) {
    const unsigned ranges = split.ranges;
    std::vector<PartialResult> results(ranges);
    std::vector<HashReturn> codes(ranges, FAIL);
    auto hashRange = [&](unsigned r) {
        // Range r: blocks [r * blocks / ranges, (r + 1) * blocks / ranges).
        const std::uint64_t begin = static_cast<std::uint64_t>((static_cast<unsigned __int128>(blocks) * r) / ranges);
        const std::uint64_t end =
            static_cast<std::uint64_t>((static_cast<unsigned __int128>(blocks) * (r + 1)) / ranges);
        HashState state;
        if (InitPartial(&state, digestBits, firstBlock + begin) != SUCCESS) return;
        if (Update(&state, message + begin * blockBytes, 8 * (end - begin) * blockBytes) != SUCCESS) return;
        codes[r] = FinalPartial(&state, &results[r]);
    };
    std::atomic<unsigned> nextRange{0};
    auto work = [&] {
        for (unsigned r; (r = nextRange.fetch_add(1, std::memory_order_relaxed)) < ranges;) hashRange(r);
    };

    std::vector<std::thread> workers;
    workers.reserve(split.threads - 1);
    for (unsigned t = 1; t < split.threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads that did start, and this one, take all ranges
        } catch (const std::bad_alloc&) {
            break;  // likewise: the new thread's own record could not be had
        }
    }
    work();
    for (std::thread& worker : workers) worker.join();

    for (unsigned r = 0; r < ranges; ++r)
        if (codes[r] != SUCCESS) return FAIL;
    *merged = results[0];
    for (unsigned r = 1; r < ranges; ++r)
        if (MergePartials(merged, &results[r]) != SUCCESS) return FAIL;
    return SUCCESS;
}

}  // namespace

ParallelSplit parallelSplitFor(std::uint64_t blocks, std::size_t blockBytes, unsigned threads,
                               std::uint64_t minBytesPerThread) {
    const std::uint64_t bytes = blocks * blockBytes;
    const std::uint64_t worth = minBytesPerThread == 0 ? bytes : bytes / minBytesPerThread;
    if (threads > parallelMaxThreads) threads = parallelMaxThreads;
    if (threads <= 1 || worth <= 1) return {1, 1};
    const unsigned used = worth < threads ? static_cast<unsigned>(worth) : threads;
    const std::uint64_t ranges = std::uint64_t{used} * parallelRangesPerThread;
    return {used, static_cast<unsigned>(ranges < worth ? ranges : worth)};
}

HashReturn absorbPartial(HashState* state, const PartialResult* merged) {
    const std::size_t n = blockWords(state);
    for (std::size_t j = 0; j < n; ++j) state->checksum[j] ^= merged->checksum[j];
    const bool overflow = !moreBlocksFit(state, toCount(merged->blockCount));
    fromCount(state->blockCount, toCount(state->blockCount) + toCount(merged->blockCount));
    if (!isInfinity(&merged->sum, state->curve->wordCount)) {
        if (state->runningSum.count == pointPoolCapacity) poolReduce(&state->runningSum, pointPoolCapacity - 1, state->curve);
        poolAppend(&state->runningSum, merged->sum, state->curve);
    }
    return overflow ? FAIL : SUCCESS;
}

namespace {

// The `blocks` whole blocks at `middle`, which come next in `state`, hashed
// in split.ranges ranges and folded in; on the calling thread alone when
// there is no memory for the ranges' results.
HashReturn absorbSplit(HashState* state, const BitSequence* middle, std::uint64_t blocks, ParallelSplit split) {
    const std::size_t blockBytes = state->blockBytes;
    PartialResult merged;
    try {
        if (hashBlocks(static_cast<int>(state->digestBits), middle, state->blockCount[0], blocks, blockBytes, split,
                       &merged) != SUCCESS)
            return FAIL;
    } catch (const std::bad_alloc&) {
        return absorbBytes(state, middle, blocks * blockBytes);
    }
    return absorbPartial(state, &merged);
}

}  // namespace

HashReturn hashParallelSplit(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest,
                             unsigned threads, std::uint64_t minBytesPerThread) {
    HashState state;
    if (Init(&state, digestBits) != SUCCESS) return BAD_HASHLEN;
    if (updateParallelSplit(&state, message, dataBits, threads, minBytesPerThread) != SUCCESS) return FAIL;
    return Final(&state, digest);
}

HashReturn updateParallelSplit(HashState* state, const BitSequence* message, DataLength dataBits, unsigned threads,
                               std::uint64_t minBytesPerThread) {
    checkHashState(state);
    const std::size_t blockBytes = state->blockBytes;
    const std::uint64_t wholeBytes = dataBits / 8;
    // The bytes that complete a buffered block come first, on this thread.
    std::uint64_t head = 0;
    if (state->bufferedBytes != 0) {
        head = blockBytes - state->bufferedBytes;
        if (head > wholeBytes) head = wholeBytes;
    }
    const std::uint64_t blocks = (wholeBytes - head) / blockBytes;
    const ParallelSplit split = parallelSplitFor(blocks, blockBytes, threads, minBytesPerThread);
    // A partial state indexes its blocks in 64 bits: every index of the
    // split, the head block's included, must stay below 2^64. Beyond that,
    // Update carries into the high word itself.
    const bool indicesFit = state->blockCount[1] == 0 && blocks < ~std::uint64_t{0} - state->blockCount[0];
    if (split.ranges <= 1 || state->trailingBits != 0 || !indicesFit) return Update(state, message, dataBits);

    // Count the bits first, as Update does.
    if (!countBits(state, dataBits)) return BIT_COUNT_OVERFLOW;

    if (absorbBytes(state, message, head) != SUCCESS) return FAIL;
    const BitSequence* middle = message + head;
    if (absorbSplit(state, middle, blocks, split) != SUCCESS) return FAIL;
    const std::uint64_t used = head + blocks * blockBytes;
    if (absorbBytes(state, message + used, wholeBytes - used) != SUCCESS) return FAIL;
    if (const unsigned trailing = dataBits % 8; trailing != 0) keepPartialByte(state, message[wholeBytes], trailing);
    checkHashState(state);
    return SUCCESS;
}

HashReturn HashParallel(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest,
                        unsigned threads) {
    return hashParallelSplit(digestBits, message, dataBits, digest, threads, parallelMinBytesPerThread);
}

HashReturn UpdateParallel(HashState* state, const BitSequence* message, DataLength dataBits, unsigned threads) {
    return updateParallelSplit(state, message, dataBits, threads, parallelMinBytesPerThread);
}

unsigned availableProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (::sched_getaffinity(0, sizeof mask, &mask) == 0) {
        const int count = CPU_COUNT(&mask);
        if (count > 0) return unsigned(count);
    }
    // No affinity to ask (or more processors than the mask holds).
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? reported : 1;
}

}  // namespace curvehash
