// curvehashsum when memory is short: the buffers of a pipe on standard
// input grow only with what is read, and a larger buffer that cannot be had
// leaves the smaller one in use; a file that cannot get the memory it needs
// at all is reported as "FILE: not enough memory" (status 1) and the other
// files are hashed.
#include "sum_fixture.h"
#include "support/program_command.h"

namespace curvehashsum::test {
namespace {

using MemoryTest = SumTest;

// The tests limit the program's address space and preload a malloc into it;
// a sanitizer's runtime needs more of both, and under an emulator both would
// reach the emulator instead of the program.
#ifdef CURVEHASHSUM_UNDER_SANITIZER
#define SKIP_WITHOUT_MEMORY_LIMITS() GTEST_SKIP() << "skipped: a sanitizer's runtime needs more address space and its own malloc"
#else
#define SKIP_WITHOUT_MEMORY_LIMITS() \
    if (curvehash::test::programsRunEmulated) GTEST_SKIP() << "skipped: the limits would reach the emulator"
#endif

TEST_F(MemoryTest, StandardInputIsDigestedWithTheMemoryThereIs) {
    SKIP_WITHOUT_MEMORY_LIMITS();
    constexpr std::size_t mib = 1024 * 1024;
    const struct {
        const char* what;
        std::size_t addressSpace;  // 0: no limit
        const char* mallocCeiling;  // "": none
        const char* threads;
        std::size_t inputBytes;
    } cases[] = {
        // 64 threads once reserved 2 x 64 MiB before reading a byte.
        {"a short input, 140 MB of address space", 140'000'000, "", "64", 4},
        {"a short input on one thread, 140 MB", 140'000'000, "", "1", 4},
        {"3 MiB, 140 MB of address space", 140'000'000, "", "64", 3 * mib + 7},
        {"3 MiB, no buffer of 1 MiB", 0, "1048576", "64", 3 * mib + 7},
    };
    pipeInput = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        addressSpaceLimit = c.addressSpace;
        extraEnvironment.clear();
#ifdef CURVEHASHSUM_MALLOC_CEILING
        if (*c.mallocCeiling != '\0')
            extraEnvironment = {std::string("LD_PRELOAD=") + CURVEHASHSUM_MALLOC_CEILING,
                                std::string("CURVEHASH_TEST_MALLOC_CEILING=") + c.mallocCeiling};
#endif
        const std::string input = pseudoRandomBytes(c.inputBytes, 5);
        const RunResult result = run({"--threads", c.threads, "-"}, input);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, libraryHex(256, input) + "  -\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(MemoryTest, AFileIsDigestedOnTheThreadsThatCanStart) {
    SKIP_WITHOUT_MEMORY_LIMITS();
    // 140 MB of address space holds the stacks of a few threads, not of 64:
    // the threads that start, each with its read buffer, share the file.
    addressSpaceLimit = 140'000'000;
    const std::string content = pseudoRandomBytes(3 * 1024 * 1024 + 7, 6);
    writeFile("data", content);
    const RunResult result = run({"--threads", "64", "data"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, libraryHex(256, content) + "  data\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(MemoryTest, AFileWithoutMemoryIsReportedAndTheOthersAreHashed) {
    SKIP_WITHOUT_MEMORY_LIMITS();
#ifdef CURVEHASHSUM_MALLOC_CEILING
    // No request of 32 KiB or more succeeds: a pipe on standard input and
    // an empty file, which are read in chunks, cannot have their first
    // buffer; a file read by position needs one no longer than itself, and
    // a file longer than a buffer is mapped when the buffer is refused.
    extraEnvironment = {std::string("LD_PRELOAD=") + CURVEHASHSUM_MALLOC_CEILING,
                        "CURVEHASH_TEST_MALLOC_CEILING=32768"};
    const std::string large = pseudoRandomBytes(100 * 1000 + 1, 4);
    writeFile("data", "some data");
    writeFile("large", large);
    writeFile("empty", "");
    pipeInput = true;
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        const RunResult result = run({"--threads", threads, "-", "data", "empty", "large"}, "abc");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.out, libraryHex(256, "some data") + "  data\n" + libraryHex(256, large) + "  large\n");
        EXPECT_EQ(result.err, "curvehashsum: -: not enough memory\ncurvehashsum: empty: not enough memory\n");
    }
#endif
}

TEST_F(MemoryTest, AFileSplitOverThreadsNeedsNoMemoryForTheSplit) {
    SKIP_WITHOUT_MEMORY_LIMITS();
#ifdef CURVEHASHSUM_MALLOC_CEILING
    // 16 MiB over 1024 threads is 1024 threads' results, which take
    // 200 KiB: refused, the library hashes the file on one thread instead.
    extraEnvironment = {std::string("LD_PRELOAD=") + CURVEHASHSUM_MALLOC_CEILING,
                        "CURVEHASH_TEST_MALLOC_CEILING=131072"};
    const std::string content = pseudoRandomBytes(16 * 1024 * 1024 + 3, 8);
    writeFile("data", content);
    const RunResult result = run({"--threads", "1024", "data"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, libraryHex(256, content) + "  data\n");
    EXPECT_EQ(result.err, "");
#endif
}

}  // namespace
}  // namespace curvehashsum::test
