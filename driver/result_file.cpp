#include "driver/result_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "driver/interrupt_cleanup.h"

namespace kat {

namespace {

constexpr int suffixLength = 10;
constexpr char suffixAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Random bits for a temporary name: from the kernel, or, should that fail,
// from the clock, the process and a counter, which still keeps names of
// this process apart (O_EXCL guards against any clash).
std::uint64_t randomBits() {
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) {
        return bits;
    }
    static std::atomic<std::uint64_t> counter{0};
    const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (ticks * 0x9E3779B97F4A7C15u) ^ (static_cast<std::uint64_t>(getpid()) << 32) ^
           counter.fetch_add(0x2545F4914F6CDD1Du);
}

}  // namespace

bool ResultFile::create(const char* path) {
    discard();
    // A folder at the result path would only refuse the final rename; it is
    // refused now, before any work. (A link, to whatever, is simply
    // replaced.)
    struct stat status {};
    if (lstat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return false;
    }
    const std::size_t length = std::strlen(path);
    constexpr std::size_t tagLength = 4;  // ".tmp"
    if (length + tagLength + suffixLength >= pathCapacity) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(path_, path, length + 1);
    std::memcpy(temporaryPath_, path, length);
    std::memcpy(temporaryPath_ + length, ".tmp", tagLength);
    char* suffix = temporaryPath_ + length + tagLength;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = randomBits();
        for (int i = 0; i < suffixLength; ++i) {
            suffix[i] = suffixAlphabet[bits % (sizeof suffixAlphabet - 1)];
            bits /= sizeof suffixAlphabet - 1;
        }
        suffix[suffixLength] = '\0';
        // Registered first: an interruption right after the file appears
        // still finds it.
        registration_ = registerTemporary(temporaryPath_);
        const int descriptor = open(temporaryPath_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            const int error = errno;
            forgetTemporary(registration_);
            registration_ = -1;
            if (error == EEXIST) {
                continue;
            }
            errno = error;
            return false;
        }
        stream_ = fdopen(descriptor, "w");
        if (stream_ == nullptr) {
            const int error = errno;
            close(descriptor);
            unlink(temporaryPath_);
            forgetTemporary(registration_);
            registration_ = -1;
            errno = error;
            return false;
        }
        return true;
    }
    errno = EEXIST;
    return false;
}

bool ResultFile::commit() {
    if (stream_ == nullptr) {
        return true;
    }
    // A write error noticed earlier leaves no errno of its own here (0);
    // the caller saw it when it happened.
    bool intact = std::ferror(stream_) == 0;
    int error = 0;
    if (std::fclose(stream_) != 0) {
        intact = false;
        error = errno;
    }
    stream_ = nullptr;
    if (intact && std::rename(temporaryPath_, path_) != 0) {
        intact = false;
        error = errno;
    }
    if (!intact) {
        unlink(temporaryPath_);
    }
    forgetTemporary(registration_);
    registration_ = -1;
    errno = error;
    return intact;
}

void ResultFile::discard() {
    if (stream_ == nullptr) {
        return;
    }
    std::fclose(stream_);
    stream_ = nullptr;
    unlink(temporaryPath_);
    forgetTemporary(registration_);
    registration_ = -1;
}

}  // namespace kat
