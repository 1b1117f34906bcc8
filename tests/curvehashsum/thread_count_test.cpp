// The digest never depends on how many threads hash: files read by position
// and pipes read in chunks, at block lengths of 16 and 24 bytes, with sizes
// that leave a partial block at the end.
#include "sum_fixture.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace curvehashsum::test {
namespace {

using ThreadCountTest = SumTest;

TEST_F(ThreadCountTest, FilesGiveTheLibraryDigestForEveryThreadCount) {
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
    // With two threads a pipe is read in 2 MiB chunks, with one in 64 KiB
    // chunks: this input spans both kinds and ends mid-block. A file on
    // standard input is read by position.
    const std::string input = pseudoRandomBytes(2 * 1024 * 1024 + 100 * 1024 + 7, 3);
    const std::string expected = libraryHex(384, input) + "  -\n";
    for (bool pipe : {true, false}) {
        pipeInput = pipe;
        for (const char* threads : {"1", "2"}) {
            SCOPED_TRACE(std::string(pipe ? "pipe, " : "file, ") + threads);
            const RunResult result = run({"-a", "384", "--threads", threads}, input);
            EXPECT_EQ(result.exitStatus, 0);
            EXPECT_EQ(result.out, expected);
            EXPECT_EQ(result.err, "");
        }
    }
}

TEST_F(ThreadCountTest, AFileOnStandardInputIsHashedFromWhereItStands) {
    // As a shell's `(head -c N >/dev/null; curvehashsum) < file` leaves it:
    // the bytes after the offset are the input, and the offset ends at the
    // end of the file, as reading would leave it.
    const std::string content = pseudoRandomBytes(700 * 1024 + 3, 12);
    writeFile("data", content);
    for (std::size_t offset : {std::size_t{1000}, content.size(), content.size() + 10}) {
        SCOPED_TRACE(offset);
        const int fd = ::open((workDir / "data").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::lseek(fd, off_t(offset), SEEK_SET), off_t(offset));
        const std::string outPath = (workDir / "out").string();
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(out, 0);
        const pid_t child = start({"--threads", "3"}, fd, out, STDERR_FILENO);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string rest = offset < content.size() ? content.substr(offset) : "";
        EXPECT_EQ(readWholeFile(outPath), libraryHex(256, rest) + "  -\n");
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), off_t(std::max(offset, content.size())));
        ::close(out);
        ::close(fd);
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

TEST_F(ThreadCountTest, AFileShorterThanItsSizeIsHashedAsRead) {
    // Files under /sys tell a size of a page and hold a line: the digest is
    // that of what reading them gives, as with other checksum tools.
    for (const char* name : {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        struct stat status {};
        const std::string content = readWholeFile(name);
        if (::stat(name, &status) != 0 || !S_ISREG(status.st_mode) || content.empty() ||
            std::size_t(status.st_size) <= content.size())
            continue;
        SCOPED_TRACE(name);
        for (const char* threads : {"1", "4"}) {
            const RunResult result = run({"--threads", threads, name});
            EXPECT_EQ(result.exitStatus, 0);
            EXPECT_EQ(result.out, libraryHex(256, content) + "  " + name + "\n");
            EXPECT_EQ(result.err, "");
        }
        return;
    }
    GTEST_SKIP() << "skipped: no file here holds less than its size tells";
}

}  // namespace
}  // namespace curvehashsum::test
