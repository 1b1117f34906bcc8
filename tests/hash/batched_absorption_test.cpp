// The batched absorption against the block-by-block reference: messages
// that end inside, on and around batch boundaries (with partial blocks and
// partial final bytes), in one piece, cut at random and byte by byte, at
// every digest length and on every field path; and the search counter that
// runs out, reported by the call that absorbs its batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "field/field_test_support.h"
#include "hash/block.h"
#include "hash_test_support.h"
#include "straightforward_hash.h"

namespace curvehash::hashtest {
namespace {

Bytes blockByBlock(int digestBits, const Bytes& message, std::uint64_t dataBits) {
    Bytes digest(digestBytesOf(digestBits));
    EXPECT_TRUE(straightforwardHash(digestBits, message.data(), dataBits, digest.data()));
    return digest;
}

// One instance per field path; a path this processor or build lacks is
// skipped, by name.
class BatchedAbsorptionOnPath : public ::testing::TestWithParam<FieldPath> {
protected:
    void SetUp() override {
        if (!scope_.active()) GTEST_SKIP() << fieldPathName(GetParam()) << " path not available here";
    }
    test::FieldPathScope scope_{GetParam()};
};

TEST_P(BatchedAbsorptionOnPath, MatchesBlockByBlock) {
    std::mt19937_64 rng(0xBA7C4);
    const FieldPath path = GetParam();
    {
        for (int digestBits : digestLengths) {
            const std::uint64_t blockBits = 8 * blockBytesOf(digestBits);
            const std::uint64_t batchBits = searchBatchBlocks * blockBits;
            // Blocks before Final, counting the padded and checksum blocks:
            // a few, one short of a batch, a batch, just past it, several.
            const std::uint64_t lengths[] = {0,
                                             3,
                                             blockBits - 8,
                                             blockBits,
                                             5 * blockBits + 13,
                                             batchBits - 2 * blockBits,
                                             batchBits - blockBits - 8,
                                             batchBits,
                                             batchBits + blockBits + 7,
                                             3 * batchBits + 5 * blockBits + 24};
            for (std::uint64_t dataBits : lengths) {
                SCOPED_TRACE(std::string(fieldPathName(path)) + " path, " + std::to_string(digestBits) +
                             "-bit digest, message of " + std::to_string(dataBits) + " bits");
                const Bytes message = randomBytes(rng, bytesFor(dataBits));
                const Bytes want = blockByBlock(digestBits, message, dataBits);
                EXPECT_EQ(oneShot(digestBits, message, dataBits), want);
                EXPECT_EQ(inPieces(digestBits, message, randomPieces(rng, dataBits, 3 * blockBits / 8 + 5)), want);
                EXPECT_EQ(inPieces(digestBits, message, randomPieces(rng, dataBits, batchBits / 4)), want);
            }
            // Byte by byte across a batch boundary.
            const std::uint64_t dataBits = batchBits + 8 * 3 + 2;
            const Bytes message = randomBytes(rng, bytesFor(dataBits));
            std::vector<std::uint64_t> bytewise(dataBits / 8, 8);
            bytewise.push_back(dataBits % 8);
            EXPECT_EQ(inPieces(digestBits, message, bytewise), blockByBlock(digestBits, message, dataBits))
                << fieldPathName(path) << " path, byte by byte, " << digestBits;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, BatchedAbsorptionOnPath, ::testing::ValuesIn(allFieldPaths),
                         [](const ::testing::TestParamInfo<FieldPath>& info) { return test::pathParamName(info.param); });

// A block whose search counter sits at its last odd value, 2^k - 1, with a
// content for which that candidate is refused: its next step runs out.
struct ExhaustedBlock {
    Bytes block;
};

ExhaustedBlock blockRefusedAtTheLastCounter(int digestBits, std::uint64_t index) {
    HashState probe;
    EXPECT_EQ(Init(&probe, digestBits), SUCCESS);
    std::mt19937_64 rng(41);
    for (;;) {
        Bytes block = randomBytes(rng, probe.blockBytes);
        Point candidate{};
        Word* x = candidate.x.data();
        const std::size_t cw = probe.counterWords;
        for (std::size_t j = 0; j < cw; ++j) x[j] = ~Word{0};
        x[cw] = static_cast<Word>(index);
        blockToWords(x + 2 * cw, block.data(), blockWords(&probe));
        if (pointFromX(&candidate, probe.curve) != 0) return {block};
    }
}

// Set the search counter of the pending block `b` to 2^k - 1.
void counterToLast(HashState* state, std::size_t b) {
    for (std::size_t j = 0; j < state->counterWords; ++j) state->pending[b].x[j] = ~Word{0};
}

TEST(BatchedAbsorption, ExhaustedCounterIsReportedByTheAbsorbingCall) {
    for (int digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        const std::size_t blockBytes = blockBytesOf(digestBits);
        const ExhaustedBlock first = blockRefusedAtTheLastCounter(digestBits, 0);
        unsigned char digest[64];

        // Delivered by Update, absorbed by Final.
        HashState state;
        ASSERT_EQ(Init(&state, digestBits), SUCCESS);
        ASSERT_EQ(Update(&state, first.block.data(), 8 * blockBytes), SUCCESS);
        ASSERT_EQ(state.pendingBlocks, 1u);
        counterToLast(&state, 0);
        EXPECT_EQ(Final(&state, digest), FAIL);

        // Absorbed by the Update that fills the batch.
        ASSERT_EQ(Init(&state, digestBits), SUCCESS);
        ASSERT_EQ(Update(&state, first.block.data(), 8 * blockBytes), SUCCESS);
        counterToLast(&state, 0);
        const Bytes more = Bytes((searchBatchBlocks - 2) * blockBytes, 0x3C);
        ASSERT_EQ(Update(&state, more.data(), 8 * more.size()), SUCCESS);
        ASSERT_EQ(state.pendingBlocks, searchBatchBlocks - 1);
        EXPECT_EQ(Update(&state, more.data(), 8 * blockBytes), FAIL);
    }
}

}  // namespace
}  // namespace curvehash::hashtest
