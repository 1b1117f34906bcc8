#include "driver/kat_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "driver/kat_entries.h"
#include "driver/kat_values.h"
#include "driver/monte_carlo_chain.h"
#include "driver/progress.h"
#include "driver/repeated_text.h"
#include "hash/hash_interface.h"

namespace kat {

namespace {

constexpr int maxDigestBytes = 64;

bool isDigestLength(std::size_t bytes) {
    return std::any_of(std::begin(curvehash::supportedDigestBits), std::end(curvehash::supportedDigestBits),
                       [bytes](int bits) { return static_cast<std::size_t>(bits / 8) == bytes; });
}

std::string hexOf(const unsigned char* bytes, int count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

std::string vectorName(EntryKey key, int value) {
    return std::string(entryKeyName(key)) + " = " + std::to_string(value);
}

// The check of one open file.
class FileCheck {
public:
    FileCheck(const std::string& name, std::FILE* stream, const CheckOptions& options)
        : name_(name), options_(options), reader_(stream) {}

    bool run() {
        if (advance()) {
            switch (reader_.entry().key) {
            case EntryKey::len:
                checkMessages();
                break;
            case EntryKey::repeat:
                checkExtremelyLong();
                break;
            case EntryKey::seed:
                checkMonteCarlo();
                break;
            default:
                misplaced("the first vector's 'Len =', 'Repeat =' or 'Seed ='");
                break;
            }
        } else if (!stopped_) {
            malformed(reader_.line(), "no vectors");
        }
        return summarise();
    }

private:
    // Moves to the next entry: true when there is one, false at the end of
    // the file or after a fault that ends the check (already reported).
    // Between vectors a fault counts as a vector of its own, as a stray
    // entry does; within one it is that vector's failure.
    bool advance(bool betweenVectors = false) {
        switch (reader_.next()) {
        case EntryReader::Status::entry:
            return true;
        case EntryReader::Status::end:
            ended_ = true;
            return false;
        case EntryReader::Status::lineTooLong:
            if (vectors_ == 0 || betweenVectors) {
                countVector();
            }
            malformed(reader_.line(), "line longer than %zu characters", EntryReader::maxLineLength);
            return false;
        case EntryReader::Status::readError:
            std::fprintf(options_.errors, "%s: cannot read <%s>: %s\n", options_.program, name_.c_str(),
                         std::strerror(errno));
            unreadable_ = true;
            stopped_ = true;
            return false;
        }
        return false;
    }

    // Moves to the entry that must come next within a vector; reports the
    // vector as cut short when another entry or the end comes instead.
    bool expect(EntryKey key, const std::string& vector) {
        if (advance() && reader_.entry().key == key) {
            return true;
        }
        if (stopped_) {
            return false;
        }
        if (ended_) {
            malformed(reader_.line(), "%s has no '%s =' line (end of file)", vector.c_str(), entryKeyName(key));
        } else {
            malformed(reader_.entry().line, "%s has no '%s =' line (found '%s =')", vector.c_str(), entryKeyName(key),
                      entryKeyName(reader_.entry().key));
        }
        return false;
    }

    // After a complete vector: true at the start of the next one (an entry
    // with `key`), false at the end of the file or on a stray entry.
    bool nextVector(EntryKey key) {
        if (!advance(true)) {
            return false;
        }
        if (reader_.entry().key != key) {
            countVector();
            misplaced(std::string("'") + entryKeyName(key) + " ='");
            return false;
        }
        return true;
    }

    void countVector() { ++vectors_; }

    void misplaced(const std::string& wanted) {
        if (vectors_ == 0) {
            countVector();
        }
        malformed(reader_.entry().line, "'%s =' where %s should come", entryKeyName(reader_.entry().key),
                  wanted.c_str());
    }

    // Line 0 is a file without lines: there is none to name.
    void malformed(long line, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        if (line > 0) {
            std::fprintf(options_.report, "%s:%ld: malformed: ", name_.c_str(), line);
        } else {
            std::fprintf(options_.report, "%s: malformed: ", name_.c_str());
        }
        va_list arguments;
        va_start(arguments, format);
        std::vfprintf(options_.report, format, arguments);
        va_end(arguments);
        std::fprintf(options_.report, "\n");
        ++failures_;
        stopped_ = true;
    }

    // Reads the MD value of the current entry into `digest`. The first one
    // fixes the file's digest length.
    bool readDigest(unsigned char* digest) {
        const Entry& md = reader_.entry();
        const std::size_t digits = hexDigits(md.value);
        if (digits == 0 || digits % 2 != 0 || !isDigestLength(digits / 2)) {
            malformed(md.line, "'MD =' needs 56, 64, 96 or 128 hexadecimal digits");
            return false;
        }
        const int bytes = static_cast<int>(digits / 2);
        if (digestBytes_ != 0 && bytes != digestBytes_) {
            malformed(md.line, "'MD =' has %d bytes where the file's first has %d", bytes, digestBytes_);
            return false;
        }
        digestBytes_ = bytes;
        decodeHex(md.value, digest, bytes);
        return true;
    }

    // Compares a recomputed digest with the file's; names the vector when
    // they differ.
    bool compare(long mdLine, const std::string& vector, const unsigned char* computed, const unsigned char* found) {
        if (std::memcmp(computed, found, static_cast<std::size_t>(digestBytes_)) == 0) {
            return true;
        }
        ++failures_;
        std::fprintf(options_.report, "%s:%ld: %s: expected %s, found %s\n", name_.c_str(), mdLine, vector.c_str(),
                     hexOf(computed, digestBytes_).c_str(), hexOf(found, digestBytes_).c_str());
        return false;
    }

    // The number of the entry that opens a vector (`Len`, `Repeat`); when it
    // is none (or negative, unless allowed), the file is reported malformed
    // with what it needs, and the result is false.
    bool readOpeningNumber(const char* needed, bool negativeAllowed, int* value) {
        const Entry entry = reader_.entry();
        if (parseDecimal(entry.value, value) && (negativeAllowed || *value >= 0)) {
            return true;
        }
        malformed(entry.line, "'%s =' needs %s, not '%.*s'", entryKeyName(entry.key), needed,
                  static_cast<int>(entry.value.size()), entry.value.data());
        return false;
    }

    void checkMessages() {
        std::vector<unsigned char> message;
        unsigned char found[maxDigestBytes];
        unsigned char computed[maxDigestBytes];
        do {
            countVector();
            int bits = 0;
            if (!readOpeningNumber("a bit length", false, &bits)) {
                return;
            }
            const std::string vector = vectorName(EntryKey::len, bits);
            const std::size_t bytes = (static_cast<std::size_t>(bits) + 7) / 8;
            if (!expect(EntryKey::msg, vector)) {
                return;
            }
            const Entry msg = reader_.entry();
            const std::size_t digits = hexDigits(msg.value);
            // The empty message is written as one byte, and writers differ in
            // which: any two digits (or none) stand for it.
            const bool emptyMessage = bytes == 0 && (msg.value.empty() || digits == 2);
            if (!emptyMessage && (bytes == 0 || digits != 2 * bytes)) {
                malformed(msg.line, "'Msg =' needs %zu hexadecimal digits for %s", 2 * std::max<std::size_t>(bytes, 1),
                          vector.c_str());
                return;
            }
            message.assign(std::max<std::size_t>(bytes, 1), 0);
            if (bytes > 0) {
                decodeHex(msg.value, message.data(), static_cast<int>(bytes));
            }
            if (!expect(EntryKey::md, vector) || !readDigest(found)) {
                return;
            }
            std::memset(computed, 0, sizeof computed);
            curvehash::Hash(8 * digestBytes_, message.data(), static_cast<curvehash::DataLength>(bits), computed);
            compare(reader_.entry().line, vector, computed, found);
        } while (nextVector(EntryKey::len));
    }

    // The digest of `repeat` copies of the text. It may take minutes, so
    // the same progress line as the generator's shows on a terminal; it is
    // gone before anything is reported.
    bool hashRepeatedText(const char* text, int repeat, unsigned char* digest) const {
        std::memset(digest, 0, maxDigestBytes);
        Progress progress(KatOptions{}, name_.c_str(), 8 * digestBytes_);
        const auto report = [&progress](std::uint64_t done, std::uint64_t total) { progress.update(done, total); };
        curvehash::HashState state;
        return curvehash::Init(&state, 8 * digestBytes_) == curvehash::SUCCESS &&
               updateRepeatedText(&state, reinterpret_cast<const unsigned char*>(text),
                                  static_cast<std::uint64_t>(std::max(repeat, 0)), options_.threads,
                                  report) == curvehash::SUCCESS &&
               curvehash::Final(&state, digest) == curvehash::SUCCESS;
    }

    void checkExtremelyLong() {
        unsigned char found[maxDigestBytes];
        unsigned char computed[maxDigestBytes];
        do {
            countVector();
            int repeat = 0;
            if (!readOpeningNumber("a number", true, &repeat)) {
                return;
            }
            const std::string vector = vectorName(EntryKey::repeat, repeat);
            if (!expect(EntryKey::text, vector)) {
                return;
            }
            char text[repeatedTextBytes + 1];
            if (!parseWord(reader_.entry().value, text, repeatedTextBytes)) {
                malformed(reader_.entry().line, "'Text =' needs one word of %d characters", repeatedTextBytes);
                return;
            }
            if (!expect(EntryKey::md, vector) || !readDigest(found)) {
                return;
            }
            if (!hashRepeatedText(text, repeat, computed)) {
                malformed(reader_.entry().line, "the hash refused the message of %s", vector.c_str());
                return;
            }
            compare(reader_.entry().line, vector, computed, found);
        } while (nextVector(EntryKey::repeat));
    }

    // The hashes from one checkpoint to the next.
    void runGroup(unsigned char (&message)[monteCarloMessageBytes], unsigned char* digest) const {
        for (int i = 0; i < monteCarloInnerHashes; ++i) {
            monteCarloStep(8 * digestBytes_, message, digest);
        }
    }

    void checkMonteCarlo() {
        const Entry seed = reader_.entry();
        if (hexDigits(seed.value) != 2 * monteCarloMessageBytes) {
            countVector();
            malformed(seed.line, "'Seed =' needs %d hexadecimal digits", 2 * monteCarloMessageBytes);
            return;
        }
        unsigned char message[monteCarloMessageBytes];
        decodeHex(seed.value, message, monteCarloMessageBytes);
        if (!advance()) {
            if (!stopped_) {
                malformed(reader_.line(), "no vectors");
            }
            return;
        }
        if (reader_.entry().key != EntryKey::j) {
            misplaced("the first checkpoint's 'j ='");
            return;
        }
        unsigned char found[maxDigestBytes];
        unsigned char computed[maxDigestBytes] = {};
        unsigned char alternative[monteCarloMessageBytes];
        bool hasAlternative = false;
        int checkpoint = 0;
        do {
            countVector();
            const Entry j = reader_.entry();
            int index = 0;
            if (!parseDecimal(j.value, &index) || index != checkpoint) {
                malformed(j.line, "'j = %.*s' where j = %d should come", static_cast<int>(j.value.size()), j.value.data(),
                          checkpoint);
                return;
            }
            const std::string vector = vectorName(EntryKey::j, index);
            if (!expect(EntryKey::md, vector) || !readDigest(found)) {
                return;
            }
            runGroup(message, computed);
            if (hasAlternative && std::memcmp(computed, found, static_cast<std::size_t>(digestBytes_)) != 0) {
                unsigned char other[maxDigestBytes] = {};
                runGroup(alternative, other);
                if (std::memcmp(other, found, static_cast<std::size_t>(digestBytes_)) == 0) {
                    std::memcpy(message, alternative, sizeof message);
                    std::memcpy(computed, other, sizeof other);
                }
            }
            hasAlternative = !compare(reader_.entry().line, vector, computed, found);
            if (hasAlternative) {
                // The file's chain may have gone astray in the very hash
                // whose digest it shows: then its next group starts from
                // that digest and the rest of the right message. Both
                // continuations are tried at the next checkpoint, so that
                // one wrong link marks only itself, whether the file's later
                // digests come from the right chain or from its own.
                std::memcpy(alternative, message, sizeof message);
                std::memcpy(alternative, found, static_cast<std::size_t>(digestBytes_));
            }
            ++checkpoint;
        } while (nextVector(EntryKey::j));
    }

    bool summarise() {
        if (unreadable_) {
            return false;
        }
        const char* noun = vectors_ == 1 ? "vector" : "vectors";
        if (failures_ == 0) {
            if (!options_.quiet) {
                std::fprintf(options_.report, "%s: OK (%ld %s)\n", name_.c_str(), vectors_, noun);
            }
            return true;
        }
        if (vectors_ == 0) {
            std::fprintf(options_.report, "%s: FAILED (no vectors)\n", name_.c_str());
        } else {
            std::fprintf(options_.report, "%s: FAILED (%ld of %ld %s)\n", name_.c_str(), failures_, vectors_, noun);
        }
        return false;
    }

    const std::string& name_;
    const CheckOptions& options_;
    EntryReader reader_;
    long vectors_ = 0;
    long failures_ = 0;
    int digestBytes_ = 0;
    bool stopped_ = false;  // a fault was reported; the check of the file ends
    bool ended_ = false;    // the end of the file was reached
    bool unreadable_ = false;
};

}  // namespace

bool checkKatFile(const std::string& path, const CheckOptions& options) {
    std::FILE* stream = std::fopen(path.c_str(), "r");
    if (stream == nullptr) {
        std::fprintf(options.errors, "%s: cannot read <%s>: %s\n", options.program, path.c_str(), std::strerror(errno));
        return false;
    }
    const bool right = FileCheck(path, stream, options).run();
    std::fclose(stream);
    std::fflush(options.report);
    return right;
}

int checkKatFiles(std::span<const std::string> paths, const CheckOptions& options) {
    bool allRight = true;
    for (const std::string& path : paths) {
        allRight = checkKatFile(path, options) && allRight;
    }
    return allRight ? 0 : 1;
}

}  // namespace kat
