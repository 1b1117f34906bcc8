// Runs the real curvehashsum in a fresh temporary directory and captures
// what it writes, so the tests see exactly what a user sees.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

namespace curvehashsum::test {

struct RunResult {
    int exitStatus = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Lowercase hex of the library's own Hash over `message`.
std::string libraryHex(int digestBits, std::string_view message);

// Lowercase form of a published (uppercase) digest.
std::string lowercase(std::string_view text);

// The bytes of the file at `path` ("" when it cannot be read).
std::string readWholeFile(const std::filesystem::path& path);

// `size` bytes of a fixed pseudo-random sequence chosen by `seed`.
std::string pseudoRandomBytes(std::size_t size, unsigned seed);

class SumTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates (or replaces) the file `name` in the working directory.
    void writeFile(const std::string& name, std::string_view content) const;

    // Runs curvehashsum with `arguments` in the working directory, with
    // `input` as its standard input. `stdoutPath`, when given, receives
    // standard output instead of the capture.
    RunResult run(const std::vector<std::string>& arguments, std::string_view input = {},
                  const std::string& stdoutPath = {}) const;

    // Starts curvehashsum with `arguments` in the working directory on the
    // given descriptors (which the child keeps as 0, 1 and 2) and returns its
    // process id. With ignoreSigpipe the program starts with SIGPIPE ignored.
    pid_t start(const std::vector<std::string>& arguments, int inputFd, int outputFd, int errorFd,
                bool ignoreSigpipe = false) const;

    std::filesystem::path workDir;  // where the program runs

    // For the runs that follow: an address-space limit in bytes (0 for
    // none), and variables added to the program's environment ("NAME=value").
    std::size_t addressSpaceLimit = 0;
    std::vector<std::string> extraEnvironment;
    // For the runs that follow: standard input from a pipe instead of a
    // file (a file is read by position, a pipe in growing chunks).
    bool pipeInput = false;

private:
    std::filesystem::path root_;  // workDir and the capture files
};

}  // namespace curvehashsum::test
