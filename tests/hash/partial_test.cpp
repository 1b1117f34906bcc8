// Partial states and the parallel calls against Hash and Update: a message
// cut into block-aligned ranges at a table of cut points, the ranges merged
// in scrambled order and finished with the tail; HashParallel and
// UpdateParallel on 1, 2, 3, 7 and 16 threads, with a small share per
// thread so that small messages are split; a state with buffered bytes
// before the parallel update; and the refusals of the partial calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "hash/parallel.h"
#include "hash/parallel_crew.h"
#include "hash/parallel_split.h"
#include "hash/partial.h"
#include "hash/parameter_sets.h"
#include "field/field.h"
#include "curve/curve.h"
#include "curve/on_curve.h"
#include "hash_test_support.h"

namespace curvehash::hashtest {
namespace {

constexpr unsigned threadCounts[] = {1, 2, 3, 7, 16};

// Hash the blocks [cuts[i], cuts[i + 1]) as ranges (the cuts in blocks,
// from 0 to the message's whole blocks), merge them in the order `order`,
// resume and finish with the tail.
Bytes fromRanges(int digestBits, const Bytes& message, std::uint64_t dataBits, const std::vector<std::uint64_t>& cuts,
                 const std::vector<std::size_t>& order) {
    const std::size_t blockBytes = blockBytesOf(digestBits);
    std::vector<PartialResult> results;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        HashState state;
        EXPECT_EQ(InitPartial(&state, digestBits, cuts[i]), SUCCESS);
        // Two Updates per range, the first one ending inside a block.
        const std::uint64_t bytes = (cuts[i + 1] - cuts[i]) * blockBytes;
        const std::uint64_t first = bytes / 3;
        const unsigned char* at = message.data() + cuts[i] * blockBytes;
        EXPECT_EQ(Update(&state, at, 8 * first), SUCCESS);
        EXPECT_EQ(Update(&state, at + first, 8 * (bytes - first)), SUCCESS);
        PartialResult result;
        EXPECT_EQ(FinalPartial(&state, &result), SUCCESS);
        results.push_back(result);
    }
    PartialResult merged = results[order[0]];
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_EQ(MergePartials(&merged, &results[order[i]]), SUCCESS);
    HashState whole;
    EXPECT_EQ(ResumeFromPartial(&whole, &merged), SUCCESS);
    const std::uint64_t rangeBits = 8 * cuts.back() * blockBytes;
    EXPECT_EQ(Update(&whole, message.data() + cuts.back() * blockBytes, dataBits - rangeBits), SUCCESS);
    Bytes digest(digestBytesOf(digestBits));
    EXPECT_EQ(Final(&whole, digest.data()), SUCCESS);
    return digest;
}

TEST(PartialStates, SplitThenMergeEqualsHash) {
    std::mt19937_64 rng(43);
    for (int digestBits : digestLengths) {
        const std::size_t blockBytes = blockBytesOf(digestBits);
        const std::uint64_t blocks = 2 * searchBatchBlocks + 37;
        // Whole blocks, then a tail of 11 bytes and 3 bits.
        const std::uint64_t dataBits = 8 * (blocks * blockBytes + 11) + 3;
        const Bytes message = randomBytes(rng, bytesFor(dataBits));
        const Bytes want = oneShot(digestBits, message, dataBits);
        const std::uint64_t b = searchBatchBlocks;
        const std::vector<std::vector<std::uint64_t>> cutTables = {
            {0, blocks},                        // one range
            {0, 0, blocks},                     // an empty range first
            {0, 1, blocks},                     // a range of one block
            {0, b - 1, b, b + 1, blocks},       // around a batch
            {0, 17, 17, 90, 91, blocks - 1, blocks},
            {0, blocks / 2},                    // the rest of the blocks in the tail
            {0, 0},                             // no range at all: everything in the tail
        };
        for (const auto& cuts : cutTables) {
            std::string text;
            for (std::uint64_t cut : cuts) text += std::to_string(cut) + " ";
            SCOPED_TRACE(std::to_string(digestBits) + "-bit digest, cuts " + text);
            std::vector<std::size_t> order(cuts.size() - 1);
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
            EXPECT_EQ(fromRanges(digestBits, message, dataBits, cuts, order), want);
            std::shuffle(order.begin(), order.end(), rng);
            EXPECT_EQ(fromRanges(digestBits, message, dataBits, cuts, order), want) << "merged scrambled";
        }
    }
}

TEST(PartialStates, HashParallelEqualsHash) {
    std::mt19937_64 rng(47);
    for (int digestBits : digestLengths) {
        const std::size_t blockBytes = blockBytesOf(digestBits);
        for (std::uint64_t dataBits : {std::uint64_t{0}, 8 * blockBytes * 5 + 2, 8 * (blockBytes * 333 + 5),
                                       8 * blockBytes * 2 * searchBatchBlocks}) {
            const Bytes message = randomBytes(rng, bytesFor(dataBits));
            const Bytes want = oneShot(digestBits, message, dataBits);
            for (unsigned threads : threadCounts) {
                SCOPED_TRACE(std::to_string(digestBits) + "-bit digest, " + std::to_string(dataBits) + " bits, " +
                             std::to_string(threads) + " threads");
                Bytes digest(digestBytesOf(digestBits));
                // At least one block per thread: every count above 1 splits.
                ASSERT_EQ(hashParallelSplit(digestBits, message.data(), dataBits, digest.data(), threads, 1), SUCCESS);
                EXPECT_EQ(digest, want);
                ASSERT_EQ(HashParallel(digestBits, message.data(), dataBits, digest.data(), threads), SUCCESS);
                EXPECT_EQ(digest, want);
            }
        }
    }
    unsigned char digest[64];
    EXPECT_EQ(HashParallel(160, nullptr, 0, digest, 4), BAD_HASHLEN);
}

TEST(PartialStates, UpdateParallelEqualsUpdate) {
    std::mt19937_64 rng(53);
    for (int digestBits : digestLengths) {
        const std::size_t blockBytes = blockBytesOf(digestBits);
        const std::uint64_t bigBytes = blockBytes * 250 + 7;
        const Bytes message = randomBytes(rng, 5 + bigBytes + 20);
        const std::uint64_t dataBits = 8 * (5 + bigBytes + 19) + 6;
        const Bytes want = oneShot(digestBits, message, dataBits);
        for (unsigned threads : threadCounts) {
            SCOPED_TRACE(std::to_string(digestBits) + "-bit digest, " + std::to_string(threads) + " threads");
            // Bytes buffered before the parallel Update, whole blocks waiting
            // in the batch, more Updates after it, a partial byte last.
            HashState state;
            ASSERT_EQ(Init(&state, digestBits), SUCCESS);
            ASSERT_EQ(Update(&state, message.data(), 8 * 5), SUCCESS);
            ASSERT_EQ(updateParallelSplit(&state, message.data() + 5, 8 * bigBytes, threads, blockBytes), SUCCESS);
            EXPECT_EQ(state.bitCount[0], 8 * (5 + bigBytes));
            EXPECT_EQ(state.blockCount[0], (5 + bigBytes) / blockBytes);
            ASSERT_EQ(UpdateParallel(&state, message.data() + 5 + bigBytes, 8 * 19 + 6, threads), SUCCESS);
            Bytes digest(digestBytesOf(digestBits));
            ASSERT_EQ(Final(&state, digest.data()), SUCCESS);
            EXPECT_EQ(digest, want);
        }
    }
}

// At 512 bits a block index has 128 bits. A state resumed just below 2^64
// blocks must give the blocks of a split update the indices Update gives,
// carried into the high word, not wrapped to 64 bits.
TEST(PartialStates, UpdateParallelCarriesBlockIndicesPastTwoToThe64) {
    std::mt19937_64 rng(59);
    const Bytes message = randomBytes(rng, 32 * 40 + 9);
    for (std::uint64_t blocksBefore : {~std::uint64_t{0} - 10, ~std::uint64_t{0} - 41, ~std::uint64_t{0}}) {
        SCOPED_TRACE(std::to_string(blocksBefore) + " blocks before");
        HashState state;
        PartialResult before;
        ASSERT_EQ(InitPartial(&state, 512, 0), SUCCESS);
        ASSERT_EQ(FinalPartial(&state, &before), SUCCESS);
        before.blockCount[0] = blocksBefore;
        Bytes want(64);
        Bytes got(64);
        ASSERT_EQ(ResumeFromPartial(&state, &before), SUCCESS);
        ASSERT_EQ(Update(&state, message.data(), 8 * message.size()), SUCCESS);
        ASSERT_EQ(Final(&state, want.data()), SUCCESS);
        for (unsigned threads : {2u, 7u}) {
            ASSERT_EQ(ResumeFromPartial(&state, &before), SUCCESS);
            ASSERT_EQ(Update(&state, message.data(), 8 * 3), SUCCESS);
            ASSERT_EQ(updateParallelSplit(&state, message.data() + 3, 8 * (message.size() - 3), threads, 32), SUCCESS);
            ASSERT_EQ(Final(&state, got.data()), SUCCESS);
            EXPECT_EQ(got, want) << threads << " threads";
        }
    }
}

TEST(PartialStates, Refusals) {
    const Bytes block(32, 0x6B);
    PartialResult result;
    HashState state;
    // A range must end on a block boundary, without a partial byte.
    ASSERT_EQ(InitPartial(&state, 224, 3), SUCCESS);
    ASSERT_EQ(Update(&state, block.data(), 8 * 20), SUCCESS);
    EXPECT_EQ(FinalPartial(&state, &result), FAIL);
    ASSERT_EQ(InitPartial(&state, 224, 3), SUCCESS);
    ASSERT_EQ(Update(&state, block.data(), 8 * 16 + 1), SUCCESS);
    EXPECT_EQ(FinalPartial(&state, &result), FAIL);
    EXPECT_EQ(InitPartial(&state, 160, 0), BAD_HASHLEN);

    // Results of different digest lengths do not merge.
    PartialResult other;
    ASSERT_EQ(InitPartial(&state, 224, 0), SUCCESS);
    ASSERT_EQ(FinalPartial(&state, &result), SUCCESS);
    ASSERT_EQ(InitPartial(&state, 384, 0), SUCCESS);
    ASSERT_EQ(FinalPartial(&state, &other), SUCCESS);
    EXPECT_EQ(MergePartials(&result, &other), FAIL);

    // A block count whose bits overflow the 128-bit bit count cannot be resumed.
    PartialResult huge = other;
    huge.blockCount[0] = ~std::uint64_t{0};
    huge.blockCount[1] = ~std::uint64_t{0};
    HashState whole;
    EXPECT_EQ(ResumeFromPartial(&whole, &huge), FAIL);
}

// The partial of `blocks` blocks of 0x3C from block 0, at digestBits.
PartialResult partialOfBlocks(int digestBits, std::uint64_t blocks) {
    const Bytes message(blocks * blockBytesOf(digestBits), 0x3C);
    HashState state;
    PartialResult result;
    EXPECT_EQ(InitPartial(&state, digestBits, 0), SUCCESS);
    EXPECT_EQ(Update(&state, message.data(), 8 * message.size()), SUCCESS);
    EXPECT_EQ(FinalPartial(&state, &result), SUCCESS);
    return result;
}

PartialResult withBlockCount(PartialResult result, std::uint64_t low, std::uint64_t high) {
    result.blockCount[0] = low;
    result.blockCount[1] = high;
    return result;
}

bool sameResult(const PartialResult& a, const PartialResult& b) {
    return a.digestBits == b.digestBits && a.blockCount[0] == b.blockCount[0] && a.blockCount[1] == b.blockCount[1] &&
           std::equal(std::begin(a.checksum), std::end(a.checksum), std::begin(b.checksum)) && a.sum.x == b.sum.x &&
           a.sum.y == b.sum.y;
}

// Valid or not, the same answer from IsValidPartial, MergePartials (either
// side, the other untouched on refusal) and ResumeFromPartial.
void expectValidity(const PartialResult& result, bool valid) {
    EXPECT_EQ(IsValidPartial(&result), valid);
    PartialResult neutral;
    ASSERT_EQ(NeutralPartial(&neutral, static_cast<int>(result.digestBits)), SUCCESS);
    PartialResult into = neutral;
    EXPECT_EQ(MergePartials(&into, &result), valid ? SUCCESS : FAIL);
    if (!valid) {
        EXPECT_TRUE(sameResult(into, neutral));
    }
    into = result;
    EXPECT_EQ(MergePartials(&into, &neutral), valid ? SUCCESS : FAIL);
    EXPECT_TRUE(sameResult(into, result));
    HashState state;
    EXPECT_EQ(ResumeFromPartial(&state, &result), valid ? SUCCESS : FAIL);
}

constexpr std::uint64_t allOnes = ~std::uint64_t{0};

// At 224 to 384 bits the block index has 64 bits, and a state's next index
// must stay below 2^64, so no count reaches 2^64; at 512 the index has 128
// bits and the 128-bit bit count is the limit: 2^120 blocks of 256 bits.
TEST(PartialStates, BlockCountsWithinTheIndexLimit) {
    const struct {
        int digestBits;
        std::uint64_t low, high;
        bool valid;
    } cases[] = {
        {224, allOnes, 0, true},    {256, allOnes, 0, true},   {384, allOnes, 0, true},
        {224, 0, 1, false},         {256, 5, 1, false},        {384, 0, 1, false},
        {256, 0, 1ull << 56, false},
        {512, 0, 1, true},          {512, allOnes, (1ull << 56) - 1, true},
        {512, 0, 1ull << 56, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.digestBits) + " bits, count " + std::to_string(c.high) + " * 2^64 + " +
                     std::to_string(c.low));
        expectValidity(withBlockCount(partialOfBlocks(c.digestBits, 5), c.low, c.high), c.valid);
    }
    // Two valid halves whose sum passes the limit do not merge.
    for (int digestBits : {224, 384}) {
        SCOPED_TRACE(digestBits);
        const PartialResult half = withBlockCount(partialOfBlocks(digestBits, 3), 1ull << 63, 0);
        PartialResult into = half;
        EXPECT_EQ(MergePartials(&into, &half), FAIL);
        EXPECT_TRUE(sameResult(into, half));
        PartialResult justBelow = withBlockCount(half, (1ull << 63) - 1, 0);
        EXPECT_EQ(MergePartials(&justBelow, &half), SUCCESS);
        EXPECT_EQ(justBelow.blockCount[0], allOnes);
    }
    // The parallel split keeps the same limit as Update.
    for (std::uint64_t firstBlock : {allOnes - 41, allOnes - 39}) {
        SCOPED_TRACE(firstBlock);
        const Bytes message(16 * 40, 0x5D);
        HashState oneThread, split;
        ASSERT_EQ(InitPartial(&oneThread, 256, firstBlock), SUCCESS);
        ASSERT_EQ(InitPartial(&split, 256, firstBlock), SUCCESS);
        const HashReturn want = firstBlock == allOnes - 41 ? SUCCESS : FAIL;
        EXPECT_EQ(Update(&oneThread, message.data(), 8 * message.size()), want);
        EXPECT_EQ(updateParallelSplit(&split, message.data(), 8 * message.size(), 4, 16), want);
    }
}

TEST(PartialStates, AParallelUpdaterKeepsItsThreadsAcrossPieces) {
    std::mt19937_64 rng(71);
    for (int digestBits : digestLengths) {
        const std::size_t blockBytes = blockBytesOf(digestBits);
        // Pieces that end inside blocks, of growing and shrinking length
        // (more threads, then fewer, then more than before), one too short
        // to split, and a partial byte last.
        const std::vector<std::size_t> pieces = {3, blockBytes * 40 + 5, blockBytes * 7, 1, blockBytes * 300 + 2, 6};
        std::size_t total = 0;
        for (std::size_t piece : pieces) total += piece;
        const Bytes message = randomBytes(rng, total);
        const std::uint64_t dataBits = 8 * (total - 1) + 5;
        const Bytes want = oneShot(digestBits, message, dataBits);
        for (unsigned threads : threadCounts) {
            SCOPED_TRACE(std::to_string(digestBits) + "-bit digest, " + std::to_string(threads) + " threads");
            ThreadCrew crew;
            ParallelUpdater updater(threads);
            HashState split, library;
            ASSERT_EQ(Init(&split, digestBits), SUCCESS);
            ASSERT_EQ(Init(&library, digestBits), SUCCESS);
            std::size_t at = 0;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const std::uint64_t bits = i + 1 < pieces.size() ? 8 * pieces[i] : dataBits - 8 * at;
                ASSERT_EQ(updateParallelWithCrew(&split, message.data() + at, bits, threads, blockBytes, crew), SUCCESS);
                ASSERT_EQ(updater.update(&library, message.data() + at, bits), SUCCESS);
                at += pieces[i];
            }
            Bytes digest(digestBytesOf(digestBits));
            ASSERT_EQ(Final(&split, digest.data()), SUCCESS);
            EXPECT_EQ(digest, want);
            ASSERT_EQ(Final(&library, digest.data()), SUCCESS);
            EXPECT_EQ(digest, want);
        }
    }
}

// A reader over a message in memory that records the bytes it was asked for
// (each once, none outside the message) and can be told to fail at one offset.
class BytesReader final : public MessageReader {
public:
    BytesReader(const Bytes& message, std::uint64_t failAt = ~std::uint64_t{0})
        : message_(message), failAt_(failAt), asked_(message.size()) {}

    bool readAt(std::uint64_t offset, std::span<BitSequence> into) const override {
        if (offset > message_.size() || into.size() > message_.size() - offset) return false;
        if (failAt_ >= offset && failAt_ < offset + into.size()) return false;
        std::copy_n(message_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
        for (std::size_t i = 0; i < into.size(); ++i) asked_[offset + i].fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    bool everyByteReadOnce() const {
        return std::all_of(asked_.begin(), asked_.end(), [](const auto& n) { return n.load() == 1; });
    }

private:
    const Bytes& message_;
    std::uint64_t failAt_;
    mutable std::vector<std::atomic<unsigned>> asked_;
};

TEST(PartialStates, UpdateParallelFromAReaderEqualsUpdate) {
    std::mt19937_64 rng(61);
    for (int digestBits : digestLengths) {
        const std::size_t blockBytes = blockBytesOf(digestBits);
        // Longer than a read buffer, so that ranges are read in pieces that
        // end inside blocks; 5 bytes buffered before, a partial block after.
        const std::uint64_t bigBytes = 2 * parallelReadBufferBytes + blockBytes * 250 + 7;
        const Bytes message = randomBytes(rng, 5 + bigBytes);
        const Bytes readable(message.begin() + 5, message.end());
        const Bytes want = oneShot(digestBits, message, 8 * message.size());
        for (unsigned threads : threadCounts) {
            for (std::uint64_t share : {std::uint64_t{blockBytes}, parallelMinBytesPerThread}) {
                SCOPED_TRACE(std::to_string(digestBits) + "-bit digest, " + std::to_string(threads) +
                             " threads, share " + std::to_string(share));
                const BytesReader reader(readable);
                HashState state;
                ASSERT_EQ(Init(&state, digestBits), SUCCESS);
                ASSERT_EQ(Update(&state, message.data(), 8 * 5), SUCCESS);
                ASSERT_EQ(updateParallelFromSplit(&state, reader, bigBytes, threads, share), SUCCESS);
                EXPECT_EQ(state.bitCount[0], 8 * message.size());
                EXPECT_TRUE(reader.everyByteReadOnce());
                Bytes digest(digestBytesOf(digestBits));
                ASSERT_EQ(Final(&state, digest.data()), SUCCESS);
                EXPECT_EQ(digest, want);
            }
        }
    }
}

TEST(PartialStates, UpdateParallelFromAReaderFailsWhenAReadFails) {
    std::mt19937_64 rng(67);
    const Bytes message = randomBytes(rng, 3 * parallelReadBufferBytes + 9);
    // In the head block, in the split, in the tail; and on one thread.
    for (std::uint64_t failAt : {std::uint64_t{2}, std::uint64_t{100'000}, message.size() - 1}) {
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::to_string(failAt) + ", " + std::to_string(threads) + " threads");
            const BytesReader reader(message, failAt);
            HashState state;
            ASSERT_EQ(Init(&state, 256), SUCCESS);
            ASSERT_EQ(Update(&state, message.data(), 8 * 11), SUCCESS);
            EXPECT_EQ(updateParallelFromSplit(&state, reader, message.size(), threads, 16), FAIL);
        }
    }
    // Nothing to read: the state is Init's, and the digest that of no bytes.
    const BytesReader none(message);
    HashState state;
    ASSERT_EQ(Init(&state, 224), SUCCESS);
    ASSERT_EQ(UpdateParallelFrom(&state, none, 0, 4), SUCCESS);
    Bytes digest(digestBytesOf(224));
    ASSERT_EQ(Final(&state, digest.data()), SUCCESS);
    EXPECT_EQ(digest, oneShot(224, message, 0));
}

// (0, sqrt b): sqrt b = b^(2^(m - 1)).
Point twoTorsionPoint(const CurveParams* curve) {
    Point t{};
    copyWords(t.y.data(), curve->b, curve->wordCount);
    for (unsigned i = 1; i < fieldDegree(curve->field); ++i) fieldSquare(t.y.data(), curve->field, t.y.data());
    return t;
}

TEST(PartialStates, SumsOutsideTheOddOrderSubgroupAreRefused) {
    for (int digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        const CurveParams* curve = parameterSetOf(digestBits)->curve;
        const PartialResult genuine = partialOfBlocks(digestBits, 1);
        expectValidity(genuine, true);
        PartialResult torsion = genuine;
        torsion.sum = twoTorsionPoint(curve);
        ASSERT_TRUE(pointOnCurve(&torsion.sum, curve));
        expectValidity(torsion, false);
        // A block point plus the 2-torsion point: on the curve, x of trace 0.
        PartialResult shifted = genuine;
        pointAdd(&shifted.sum, &genuine.sum, &torsion.sum, curve);
        ASSERT_TRUE(pointOnCurve(&shifted.sum, curve));
        expectValidity(shifted, false);
        // Twice the 2-torsion point is the point at infinity, which a sum of
        // blocks may be.
        PartialResult infinity = genuine;
        infinity.sum = Point{};
        expectValidity(infinity, true);
    }
}

TEST(PartialStates, TheNeutralPartial) {
    for (int digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        PartialResult neutral;
        ASSERT_EQ(NeutralPartial(&neutral, digestBits), SUCCESS);
        const PartialResult empty = partialOfBlocks(digestBits, 0);
        EXPECT_TRUE(sameResult(neutral, empty));
        expectValidity(neutral, true);
    }
    PartialResult untouched = partialOfBlocks(224, 2);
    const PartialResult before = untouched;
    EXPECT_EQ(NeutralPartial(&untouched, 160), BAD_HASHLEN);
    EXPECT_TRUE(sameResult(untouched, before));
}

TEST(PartialStates, ParallelSplitsAreBounded) {
    constexpr std::uint64_t mib = 1024 * 1024, share = parallelMinBytesPerThread;
    const struct {
        std::uint64_t bytes;
        unsigned threads, wantThreads, wantRanges;
    } cases[] = {
        {256 * mib, ~0u, parallelMaxThreads, parallelMaxThreads * parallelRangesPerThread},
        {256 * mib, parallelMaxThreads + 1, parallelMaxThreads, parallelMaxThreads * parallelRangesPerThread},
        {256 * mib, 15, 15, 256 * mib / parallelRangeBytesAtMost},  // ranges of the longest length
        {4 * share, 2, 2, 4},   // no range under one share
        {16 * share, 2, 2, 2 * parallelRangesPerThread},
        {2 * share, 64, 2, 2},  // one thread per share
        {share, 8, 1, 1},       // not worth a second thread
        {256 * mib, 0, 1, 1},
        {256 * mib, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, " + std::to_string(c.threads) + " threads");
        const ParallelSplit split = parallelSplitFor(c.bytes / 16, 16, c.threads, share);
        EXPECT_EQ(split.threads, c.wantThreads);
        EXPECT_EQ(split.ranges, c.wantRanges);
    }
}

}  // namespace
}  // namespace curvehash::hashtest
