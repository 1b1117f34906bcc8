// Standard output as a reader of a pipe sees it: each line as soon as it is
// known, and no further work once nobody reads.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sum_fixture.h"

namespace curvehashsum::test {
namespace {

using OutputFlowTest = SumTest;

constexpr int patienceMs = 20000;  // far beyond what either run needs

// Both ends of a pipe, closed on destruction.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            readEnd = ends[0];
            writeEnd = ends[1];
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (readEnd >= 0) ::close(std::exchange(readEnd, -1));
    }
    void closeWrite() {
        if (writeEnd >= 0) ::close(std::exchange(writeEnd, -1));
    }
};

// Reads from fd until `text` holds a newline, the input ends or time runs out.
std::string readLine(int fd) {
    std::string text;
    char buffer[512];
    while (text.find('\n') == std::string::npos) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, patienceMs) <= 0) break;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, std::size_t(got));
    }
    return text;
}

// The wait status of `child` once it has ended, or nullopt (and the child
// killed) when it is still running after patienceMs.
std::optional<int> waitWithPatience(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return std::nullopt;
}

TEST_F(OutputFlowTest, EachLineReachesTheReaderBeforeTheNextFileIsRead) {
    writeFile("abc", "abc");
    Pipe input;
    Pipe output;
    const int errorFd = ::open((workDir / "stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_TRUE(input.readEnd >= 0 && output.readEnd >= 0 && errorFd >= 0);
    const pid_t child = start({"-a", "224", "abc", "-"}, input.readEnd, output.writeEnd, errorFd);
    ::close(errorFd);
    output.closeWrite();
    input.closeRead();
    ASSERT_GT(child, 0);

    // The program now waits for standard input; the first line is out already.
    EXPECT_EQ(readLine(output.readEnd), libraryHex(224, "abc") + "  abc\n");

    ASSERT_EQ(::write(input.writeEnd, "xyz", 3), 3);
    input.closeWrite();
    EXPECT_EQ(readLine(output.readEnd), libraryHex(224, "xyz") + "  -\n");
    const auto status = waitWithPatience(child);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(readWholeFile(workDir / "stderr"), "");
}

TEST_F(OutputFlowTest, AClosedPipeEndsTheProgramAtOnce) {
    writeFile("abc", "abc");
    for (const bool ignoreSigpipe : {false, true}) {
        SCOPED_TRACE(ignoreSigpipe ? "SIGPIPE ignored" : "SIGPIPE default");
        // Standard input stays open and empty: a program that went on to
        // read it would never end.
        Pipe input;
        Pipe output;
        const auto errPath = workDir / "stderr";
        const int errorFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_TRUE(input.readEnd >= 0 && output.readEnd >= 0 && errorFd >= 0);
        output.closeRead();
        const pid_t child = start({"abc", "-"}, input.readEnd, output.writeEnd, errorFd, ignoreSigpipe);
        ::close(errorFd);
        ASSERT_GT(child, 0);

        const auto status = waitWithPatience(child);
        ASSERT_TRUE(status.has_value()) << "still running behind a closed pipe";
        if (ignoreSigpipe) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
            EXPECT_EQ(readWholeFile(errPath),
                      "curvehashsum: write error: " + std::string(std::strerror(EPIPE)) + "\n");
        } else {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGPIPE) << *status;
        }
    }
}

}  // namespace
}  // namespace curvehashsum::test
