// Splitting a message's whole blocks over threads: one partial state per
// thread over the ranges it takes, merged on the calling thread.
#include "hash/parallel.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include <sched.h>

#include "curve/point_words.h"
#include "hash/block.h"
#include "hash/parallel_crew.h"
#include "hash/parallel_split.h"
#include "hash/partial_counts.h"
#include "hash/point_pool.h"
#include "hash/state_checks.h"

namespace curvehash {
namespace {

// The whole blocks a split hashes: in memory when there is no reader
// (memory may then be null for no bytes), or else read from the reader,
// where they start at byte `offset`.
struct BlockSource {
    const BitSequence* memory;
    const MessageReader* reader;
    std::uint64_t offset;
};

// Read buffers of the reading threads, the calling thread's first.
using ReadBuffers = std::vector<std::unique_ptr<BitSequence[]>>;

// A buffer of `bytes` bytes, left uninitialised (the reader fills it), or
// null when there is no memory for it.
std::unique_ptr<BitSequence[]> readBufferOrNull(std::size_t bytes) {
    return std::unique_ptr<BitSequence[]>(new (std::nothrow) BitSequence[bytes]);
}

// Bytes [offset, offset + byteCount) of the reader, read in pieces of up
// to pieceBytes into `buffer`, each handed to absorb(bytes, count) in turn.
template <class Absorb>
HashReturn readInPieces(const MessageReader& reader, std::uint64_t offset, std::uint64_t byteCount,
                        BitSequence* buffer, std::size_t pieceBytes, Absorb absorb) {
    while (byteCount != 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(byteCount, pieceBytes));
        if (!reader.readAt(offset, {buffer, piece})) return FAIL;
        if (const HashReturn result = absorb(buffer, piece); result != SUCCESS) return result;
        offset += piece;
        byteCount -= piece;
    }
    return SUCCESS;
}

// Update(state, bytes [offset, offset + byteCount) of the reader), read in
// pieces of up to pieceBytes into `buffer`.
HashReturn updateFromReader(HashState* state, const MessageReader& reader, std::uint64_t offset,
                            std::uint64_t byteCount, BitSequence* buffer, std::size_t pieceBytes) {
    return readInPieces(reader, offset, byteCount, buffer, pieceBytes, [state](const BitSequence* bytes, std::size_t n) {
        return Update(state, bytes, 8 * DataLength{n});
    });
}

// Point a partial state at block `first` for the blocks that come next.
// The blocks it has collected keep the indices they were given, and
// blockCount - firstBlock, the count FinalPartial reports, stays the
// number of blocks absorbed so far.
void moveToBlock(HashState* state, std::uint64_t first) {
    const Count128 absorbed = toCount(state->blockCount) - toCount(state->firstBlock);
    fromCount(state->blockCount, first);
    fromCount(state->firstBlock, Count128{first} - absorbed);  // modulo 2^128, as the difference is taken
}

// The merged result of `blocks` whole blocks of `source`, the first of them
// block `firstBlock`, cut into split.ranges ranges that split.threads
// threads take in turn: the calling thread and threads of its own, or of
// `crew` where it is not null (fewer when a thread, or its read buffer,
// cannot be had).
HashReturn hashBlocks(int digestBits, BlockSource source, std::uint64_t firstBlock, std::uint64_t blocks,
                      std::size_t blockBytes, ParallelSplit split, ReadBuffers& buffers, std::size_t pieceBytes,
                      ThreadCrew* crew, PartialResult* merged) {
    const std::uint64_t ranges = split.ranges;
    // A thread that does not start leaves the neutral result.
    std::vector<PartialResult> results(split.threads);
    for (PartialResult& result : results)
        if (NeutralPartial(&result, digestBits) != SUCCESS) return FAIL;
    std::vector<HashReturn> codes(split.threads, SUCCESS);
    std::atomic<std::uint64_t> nextRange{0};
    std::atomic<bool> failed{false};
    auto work = [&](unsigned worker) {
        HashState state;
        HashReturn code = InitPartial(&state, digestBits, firstBlock);
        for (std::uint64_t r; code == SUCCESS && (r = nextRange.fetch_add(1, std::memory_order_relaxed)) < ranges;) {
            if (failed.load(std::memory_order_relaxed)) break;  // the call fails anyway
            // Range r: blocks [r * blocks / ranges, (r + 1) * blocks / ranges).
            const auto rangeStart = [&](std::uint64_t i) {
                return static_cast<std::uint64_t>((static_cast<unsigned __int128>(blocks) * i) / ranges);
            };
            const std::uint64_t begin = rangeStart(r), end = rangeStart(r + 1);
            moveToBlock(&state, firstBlock + begin);
            code = source.reader == nullptr
                       ? Update(&state, source.memory + begin * blockBytes, 8 * (end - begin) * blockBytes)
                       : updateFromReader(&state, *source.reader, source.offset + begin * blockBytes,
                                          (end - begin) * blockBytes, buffers[worker].get(), pieceBytes);
        }
        if (code == SUCCESS) code = FinalPartial(&state, &results[worker]);
        if (code != SUCCESS) failed.store(true, std::memory_order_relaxed);
        codes[worker] = code;
    };
    const WorkerJob job = WorkerJob::of(work);
    if (crew != nullptr)
        crew->run(split.threads, job);
    else
        runOnNewThreads(split.threads, job);

    for (HashReturn code : codes)
        if (code != SUCCESS) return FAIL;
    *merged = results[0];
    for (unsigned t = 1; t < split.threads; ++t)
        if (MergePartials(merged, &results[t]) != SUCCESS) return FAIL;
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
    const std::uint64_t perThread = std::uint64_t{used} * parallelRangesPerThread;
    const std::uint64_t shortEnough = bytes / parallelRangeBytesAtMost + (bytes % parallelRangeBytesAtMost != 0);
    return {used, std::min(std::max(perThread, shortEnough), worth)};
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

// Bytes [offset, offset + byteCount) of the source, absorbed on the calling
// thread alone: straight from memory, or read in pieces into buffers[0].
HashReturn absorbOnThisThread(HashState* state, BlockSource source, std::uint64_t offset, std::uint64_t byteCount,
                              const ReadBuffers& buffers, std::size_t pieceBytes) {
    if (source.reader == nullptr) return absorbBytes(state, source.memory + offset, byteCount);
    // The bits are counted already: the bytes go in as they are.
    return readInPieces(*source.reader, source.offset + offset, byteCount, buffers[0].get(), pieceBytes,
                        [state](const BitSequence* bytes, std::size_t n) { return absorbBytes(state, bytes, n); });
}

// The `blocks` whole blocks of the source from byte `offset`, which come
// next in `state`, hashed in split.ranges ranges and folded in; on the
// calling thread alone when there is no memory for the threads' results.
HashReturn absorbSplit(HashState* state, BlockSource source, std::uint64_t offset, std::uint64_t blocks,
                       ParallelSplit split, ReadBuffers& buffers, std::size_t pieceBytes, ThreadCrew* crew) {
    const std::size_t blockBytes = state->blockBytes;
    BlockSource middle = source;
    if (middle.reader == nullptr) middle.memory += offset;
    middle.offset += offset;
    PartialResult merged;
    try {
        if (middle.reader != nullptr) {
            // A thread without a read buffer is not started.
            for (unsigned t = 1; t < split.threads; ++t) {
                std::unique_ptr<BitSequence[]> buffer = readBufferOrNull(pieceBytes);
                if (!buffer) break;
                buffers.push_back(std::move(buffer));
            }
            split.threads = static_cast<unsigned>(buffers.size());
        }
        if (hashBlocks(static_cast<int>(state->digestBits), middle, state->blockCount[0], blocks, blockBytes, split,
                       buffers, pieceBytes, crew, &merged) != SUCCESS)
            return FAIL;
    } catch (const std::bad_alloc&) {
        return absorbOnThisThread(state, source, offset, blocks * blockBytes, buffers, pieceBytes);
    }
    return absorbPartial(state, &merged);
}

// updateParallelSplit over bytes of memory or of a reader (then whole bytes
// only, dataBits a multiple of 8); `buffers` holds the calling thread's read
// buffer, of pieceBytes, for a reader. The threads are crew's where it is
// not null.
HashReturn updateSplit(HashState* state, BlockSource source, DataLength dataBits, unsigned threads,
                       std::uint64_t minBytesPerThread, ReadBuffers& buffers, std::size_t pieceBytes,
                       ThreadCrew* crew) {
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
    if (split.ranges <= 1 || state->trailingBits != 0 || !indicesFit) {
        if (source.reader == nullptr) return Update(state, source.memory, dataBits);
        if (state->trailingBits != 0) return FAIL;  // as Update: the message has ended
        return updateFromReader(state, *source.reader, source.offset, wholeBytes, buffers[0].get(), pieceBytes);
    }

    // Count the bits first, as Update does.
    if (!countBits(state, dataBits)) return BIT_COUNT_OVERFLOW;

    if (absorbOnThisThread(state, source, 0, head, buffers, pieceBytes) != SUCCESS) return FAIL;
    if (absorbSplit(state, source, head, blocks, split, buffers, pieceBytes, crew) != SUCCESS) return FAIL;
    const std::uint64_t used = head + blocks * blockBytes;
    if (absorbOnThisThread(state, source, used, wholeBytes - used, buffers, pieceBytes) != SUCCESS) return FAIL;
    if (const unsigned trailing = dataBits % 8; trailing != 0)
        keepPartialByte(state, source.memory[wholeBytes], trailing);
    checkHashState(state);
    return SUCCESS;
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
    ReadBuffers none;
    return updateSplit(state, {message, nullptr, 0}, dataBits, threads, minBytesPerThread, none, 0, nullptr);
}

HashReturn updateParallelFromSplit(HashState* state, const MessageReader& reader, std::uint64_t byteCount,
                                   unsigned threads, std::uint64_t minBytesPerThread) {
    if (byteCount > ~DataLength{0} / 8) return BIT_COUNT_OVERFLOW;
    // The calling thread's buffer before anything else: without it the
    // state stays as it was.
    // Pieces need not end on block boundaries: Update keeps a block's
    // first bytes until the next piece brings the rest.
    const std::size_t pieceBytes =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(byteCount, 1, parallelReadBufferBytes));
    ReadBuffers buffers;
    buffers.push_back(std::make_unique_for_overwrite<BitSequence[]>(pieceBytes));
    return updateSplit(state, {nullptr, &reader, 0}, 8 * byteCount, threads, minBytesPerThread, buffers, pieceBytes,
                       nullptr);
}

HashReturn HashParallel(int digestBits, const BitSequence* message, DataLength dataBits, BitSequence* digest,
                        unsigned threads) {
    return hashParallelSplit(digestBits, message, dataBits, digest, threads, parallelMinBytesPerThread);
}

HashReturn UpdateParallel(HashState* state, const BitSequence* message, DataLength dataBits, unsigned threads) {
    return updateParallelSplit(state, message, dataBits, threads, parallelMinBytesPerThread);
}

HashReturn UpdateParallelFrom(HashState* state, const MessageReader& reader, std::uint64_t byteCount,
                              unsigned threads) {
    return updateParallelFromSplit(state, reader, byteCount, threads, parallelMinBytesPerThread);
}

ParallelUpdater::ParallelUpdater(unsigned threads) : threads_(threads), crew_(std::make_unique<ThreadCrew>()) {}

ParallelUpdater::~ParallelUpdater() = default;

HashReturn ParallelUpdater::update(HashState* state, const BitSequence* message, DataLength dataBits) {
    return updateParallelWithCrew(state, message, dataBits, threads_, parallelMinBytesPerThread, *crew_);
}

HashReturn updateParallelWithCrew(HashState* state, const BitSequence* message, DataLength dataBits, unsigned threads,
                                  std::uint64_t minBytesPerThread, ThreadCrew& crew) {
    ReadBuffers none;
    return updateSplit(state, {message, nullptr, 0}, dataBits, threads, minBytesPerThread, none, 0, &crew);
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
