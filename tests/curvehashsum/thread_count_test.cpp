// The digest never depends on how many threads hash: files mapped whole and
// standard input read in chunks, at block lengths of 16 and 24 bytes, with
// sizes that leave a partial block at the end.
#include "sum_fixture.h"

namespace curvehashsum::test {
namespace {

using ThreadCountTest = SumTest;

TEST_F(ThreadCountTest, MappedFilesGiveTheLibraryDigestForEveryThreadCount) {
    const struct {
        int bits;
        std::size_t size;
    } files[] = {{224, 768 * 1024 + 13}, {384, 640 * 1024 + 5}, {256, 31}};
    std::vector<std::string> names;
    std::vector<std::string> threadOptions[] = {
        {"--threads", "1"}, {"--threads=2"}, {"--threads", "3"}, {"--num-threads", "7"}, {}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.bits);
        const std::string content = pseudoRandomBytes(f.size, unsigned(f.size));
        writeFile("data", content);
        const std::string expected = libraryHex(f.bits, content) + "  data\n";
        for (const auto& threads : threadOptions) {
            SCOPED_TRACE(testing::PrintToString(threads));
            std::vector<std::string> arguments = threads;
            arguments.insert(arguments.end(), {"-a", std::to_string(f.bits), "data"});
            const RunResult result = run(arguments);
            EXPECT_EQ(result.exitStatus, 0);
            EXPECT_EQ(result.out, expected);
            EXPECT_EQ(result.err, "");
        }
    }
}

TEST_F(ThreadCountTest, StandardInputAcrossSeveralChunksGivesTheLibraryDigest) {
    // With two threads standard input is read in 2 MiB chunks, with one in
    // 64 KiB chunks: this input spans both kinds and ends mid-block.
    const std::string input = pseudoRandomBytes(2 * 1024 * 1024 + 100 * 1024 + 7, 3);
    const std::string expected = libraryHex(384, input) + "  -\n";
    for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(threads);
        const RunResult result = run({"-a", "384", "--threads", threads}, input);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(ThreadCountTest, CheckingAgreesWithHashingAcrossThreadCounts) {
    const std::string content = pseudoRandomBytes(300 * 1024 + 1, 9);
    writeFile("data", content);
    writeFile("list", libraryHex(224, content) + "  data\n");
    for (const char* threads : {"1", "5"}) {
        SCOPED_TRACE(threads);
        const RunResult result = run({"-c", "list", "--threads", threads});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, "data: OK\n");
        EXPECT_EQ(result.err, "");
    }
}

}  // namespace
}  // namespace curvehashsum::test
