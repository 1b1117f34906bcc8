/*
 * Runs the program under test in a child process and collects its exit status, standard output and
 * standard error. SetUp() makes a private directory with a "work" folder, where the tests put
 * their files and the child runs; the captures lie beside that folder, out of the program's sight.
 * run() prepares the descriptors, lets start() fork and execute, waits, and reads the captures
 * back. Tests set addressSpaceLimit, extraEnvironment and pipeInput before a run to shape the
 * child's surroundings. The remaining functions supply contents and expected digests.
 */
#include "sum_fixture.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <pthread.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hash/hash_interface.h"
#include "support/program_command.h"

namespace curvehashsum::test {

namespace {

void writeWholeFile(const std::filesystem::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    // A failed ASSERT returns from this function only; the caller carries on with the failure
    // recorded.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// Writes `content` into the pipe `fd` and closes it, on a thread of its own
// so that the reader may take it at its pace. A reader that quits early
// leaves the rest unwritten: SIGPIPE is blocked on this thread, and the
// write fails instead.
std::thread feedPipe(int fd, std::string content) {
    // The thread owns its copy of the content, so the caller's text may go away, but the thread
    // itself must be joined.
    return std::thread([fd, content = std::move(content)] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        for (std::size_t done = 0; done < content.size();) {
            // A pipe may accept only part of the data; `done` marks where the next write
            // continues.
            const ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += std::size_t(wrote);
        }
        ::close(fd);
    });
}

}  // namespace

std::string libraryHex(int digestBits, std::string_view message) {
    unsigned char digest[64];
    const auto* bytes = reinterpret_cast<const curvehash::BitSequence*>(message.data());
    // The library counts the message in bits: "abc" is passed as 24.
    EXPECT_EQ(curvehash::Hash(digestBits, bytes, curvehash::DataLength(message.size()) * 8, digest),
              curvehash::SUCCESS);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < digestBits / 8; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0F]);
    }
    return hex;
}

std::string lowercase(std::string_view text) {
    std::string result(text);
    // tolower() is undefined for negative values, which a plain char can hold.
    for (char& c : result) c = char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// A file that cannot be opened yields an empty string, not a failure.
std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string pseudoRandomBytes(std::size_t size, unsigned seed) {
    // The standard fixes the output of mt19937, so a seed gives the same bytes on every platform.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = char(generator());
    return bytes;
}

void SumTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "curvehashsum-test-XXXXXX").string();
    // mkdtemp() writes the chosen name over the X's, so root_ can only be taken afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    workDir = root_ / "work";
    std::filesystem::create_directory(workDir);
}

void SumTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void SumTest::writeFile(const std::string& name, std::string_view content) const {
    writeWholeFile(workDir / name, content);
}

// The caller keeps its descriptors and must wait for the returned child; a failed fork is recorded
// and returns -1.
pid_t SumTest::start(const std::vector<std::string>& arguments, int inputFd, int outputFd, int errorFd,
                     bool ignoreSigpipe) const {
    const std::string program = CURVEHASHSUM_PROGRAM;
    std::vector<std::string> command = curvehash::test::programCommand(program, arguments);
    const std::vector<char*> argv = curvehash::test::argvOf(command);
    // The test's own variables come first, so a lookup that stops at the first match prefers them
    // to inherited ones.
    std::vector<std::string> environment(extraEnvironment);
    for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
    std::vector<char*> envp;
    // envp points into `environment`, which must not change from here on. All this is built before
    // the fork because the feeder thread may be running, and a child forked from a threaded
    // process should not allocate.
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const rlimit addressSpace{addressSpaceLimit, addressSpaceLimit};

    const pid_t child = ::fork();
    if (child == 0) {
        // Set in the child, so the limit does not touch the test process. _exit() skips the exit
        // handlers and stream buffers inherited from the parent.
        if (addressSpaceLimit != 0 && ::setrlimit(RLIMIT_AS, &addressSpace) != 0) ::_exit(127);
        if (::chdir(workDir.c_str()) != 0) ::_exit(127);
        // dup2() clears close-on-exec on the copies, while originals opened with it vanish at
        // exec. The program thus holds no stray write end that would keep its input from ending.
        if (::dup2(inputFd, STDIN_FILENO) < 0 || ::dup2(outputFd, STDOUT_FILENO) < 0 ||
            ::dup2(errorFd, STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        // An ignored signal stays ignored across exec, so either state is set explicitly, whatever
        // the test runner inherited.
        std::signal(SIGPIPE, ignoreSigpipe ? SIG_IGN : SIG_DFL);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (child < 0) ADD_FAILURE() << "cannot start " << program;
    return child;
}

RunResult SumTest::run(const std::vector<std::string>& arguments, std::string_view input,
                       const std::string& stdoutPath) const {
    const auto inPath = root_ / "stdin";
    const auto outPath = stdoutPath.empty() ? root_ / "stdout" : std::filesystem::path(stdoutPath);
    const auto errPath = root_ / "stderr";
    writeWholeFile(inPath, input);

    RunResult result;
    int inputFd = -1;
    std::thread feeder;
    if (pipeInput) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            inputFd = ends[0];
            feeder = feedPipe(ends[1], std::string(input));
        }
    } else {
        inputFd = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    }
    // Repeated runs in one test reuse the capture files, so old content is cut off first.
    const int outputFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errorFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (inputFd < 0 || outputFd < 0 || errorFd < 0) {
        ADD_FAILURE() << "cannot open the capture files";
    } else {
        const pid_t child = start(arguments, inputFd, outputFd, errorFd);
        int status = 0;
        // A child ended by a signal leaves exitStatus at its initial value.
        if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
            result.exitStatus = WEXITSTATUS(status);
        }
    }
    // The read end must be closed before the join: if the program quit without reading everything,
    // this is the last reader, and closing it makes the feeder's blocked write fail. Joining first
    // would wait forever.
    for (const int fd : {inputFd, outputFd, errorFd}) {
        if (fd >= 0) ::close(fd);
    }
    if (feeder.joinable()) feeder.join();
    // A path given by the test is not read back; /dev/full, for one, would supply zeros without
    // end.
    if (stdoutPath.empty()) result.out = readWholeFile(outPath);
    result.err = readWholeFile(errPath);
    return result;
}

}  // namespace curvehashsum::test
