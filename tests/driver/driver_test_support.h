// Helpers of the driver tests: scratch folders, streams over strings, hex,
// and running the KAT programs.
#pragma once

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "hash/hash_interface.h"
#include "support/program_command.h"

namespace kat::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "kattest.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(std::string_view name) const { return path_ / name; }

private:
    fs::path path_;
};

inline void writeFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, FileCloser>;

// A read/write stream that starts out holding `text`, positioned at its start.
inline Stream streamOf(std::string_view text) {
    Stream stream(std::tmpfile());
    std::fwrite(text.data(), 1, text.size(), stream.get());
    std::rewind(stream.get());
    return stream;
}

// Everything from the stream's current position to its end.
inline std::string restOf(std::FILE* stream) {
    std::string text;
    for (int c = std::getc(stream); c != EOF; c = std::getc(stream)) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// Everything the stream holds, from its start.
inline std::string contentsOf(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    return restOf(stream);
}

inline std::string toHex(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

inline std::vector<unsigned char> fromHex(std::string_view hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// The digest of `bitLength` bits of `message` in uppercase hex, from Hash.
inline std::string hashHex(int digestBits, const std::vector<unsigned char>& message, std::uint64_t bitLength) {
    unsigned char digest[64] = {};
    const unsigned char zero = 0;
    curvehash::Hash(digestBits, message.empty() ? &zero : message.data(), bitLength, digest);
    return toHex(digest, static_cast<std::size_t>(digestBits / 8));
}

struct ProgramRun {
    int exitStatus = -1;  // when the program exited
    int signal = 0;       // when a signal ended it
    std::string out;
    std::string err;
};

// Arguments and limits of a program run: the largest file it may write (its writes
// beyond fail with EFBIG, SIGXFSZ being ignored), and a signal sent to it
// once a file whose name begins with `signalWhenFileAppears` exists in its
// folder, or, with an empty name, after `signalAfterMilliseconds`.
struct RunSettings {
    std::vector<std::string> arguments;  // behind the program name
    rlim_t fileSizeLimit = RLIM_INFINITY;
    int signal = 0;
    std::string signalWhenFileAppears;
    int signalAfterMilliseconds = 0;
};

// The names of the files in `folder`.
inline std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

inline bool folderHoldsFileStartingWith(const fs::path& folder, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

inline RunSettings withArguments(std::vector<std::string> arguments) {
    RunSettings settings;
    settings.arguments = std::move(arguments);
    return settings;
}

// Runs `program` with the settings' arguments in `folder`, standard output
// and error captured through pipes (which no file-size limit touches).
inline ProgramRun runProgram(const fs::path& program, const fs::path& folder, const RunSettings& settings = {}) {
    std::vector<std::string> command = curvehash::test::programCommand(program.string(), settings.arguments);
    const std::vector<char*> argv = curvehash::test::argvOf(command);
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{settings.fileSizeLimit, settings.fileSizeLimit};
        std::signal(SIGXFSZ, SIG_IGN);
        if (dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0 || chdir(folder.c_str()) != 0 ||
            setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(127);
        }
        for (const int descriptor : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(descriptor);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    ProgramRun run;
    const auto started = std::chrono::steady_clock::now();
    bool signalled = settings.signal == 0;
    pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (!signalled) {
            const bool due = settings.signalWhenFileAppears.empty()
                                 ? std::chrono::steady_clock::now() - started >=
                                       std::chrono::milliseconds(settings.signalAfterMilliseconds)
                                 : folderHoldsFileStartingWith(folder, settings.signalWhenFileAppears);
            if (due) {
                kill(child, settings.signal);
                signalled = true;
            }
        }
        if (poll(streams, 2, signalled ? 1000 : 1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd >= 0 && (streams[i].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[4096];
                const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    texts[i]->append(buffer, static_cast<std::size_t>(got));
                } else {
                    close(streams[i].fd);
                    streams[i].fd = -1;
                    --open;
                }
            }
        }
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status)) {
            run.exitStatus = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            run.signal = WTERMSIG(status);
        }
    }
    return run;
}

}  // namespace kat::test
