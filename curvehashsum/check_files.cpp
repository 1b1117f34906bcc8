/*
 * Verifies files against checksum lists: each list is read line by line, parsed, and every entry's
 * file is digested again and compared with the recorded digest. Results go out per entry as they
 * are found, while a tally per list feeds the closing warnings and the verdict. One digester
 * serves all lists, and the lists' verdicts are combined into a single bool.
 */
#include "curvehashsum/check_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "curvehashsum/check_line.h"
#include "curvehashsum/diagnostics.h"
#include "curvehashsum/line_format.h"
#include "curvehashsum/file_digest.h"
#include "curvehashsum/output.h"

namespace curvehashsum {

namespace {

// Leaves stdin open, since it was not opened here. unique_ptr skips the deleter for a null handle,
// so a failed fopen never reaches fclose.
struct CloseFile {
    void operator()(std::FILE* file) const {
        if (file != stdin) std::fclose(file);
    }
};
using FileHandle = std::unique_ptr<std::FILE, CloseFile>;

// Lines of a stream without their newline, read with POSIX getline.
class LineReader {
public:
    // Borrows the stream without closing it; only the getline buffer is owned, which is why
    // copying is deleted: two copies would free it twice.
    explicit LineReader(std::FILE* file) : file_(file) {}
    ~LineReader() { std::free(buffer_); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False at the end of the stream or on a read error (see error()).
    bool next(std::string_view& line) {
        // Cleared so that a value left by an earlier call is not taken for the cause of this
        // read's failure; if the stream reports an error but errno stays 0, EIO stands in.
        errno = 0;
        const ssize_t length = ::getline(&buffer_, &capacity_, file_);
        if (length < 0) {
            error_ = std::ferror(file_) ? (errno != 0 ? errno : EIO) : 0;
            return false;
        }
        // The view points into the buffer that getline reuses, so it holds only until the next
        // call. Taking the returned length keeps embedded NUL bytes in the line.
        line = std::string_view(buffer_, std::size_t(length));
        if (line.ends_with('\n')) line.remove_suffix(1);
        return true;
    }

    int error() const { return error_; }

private:
    std::FILE* file_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    int error_ = 0;
};

// Counts for one list. An entry skipped as missing raises checksumLines alone, so the last three
// counts can add up to less than it.
struct ListTally {
    unsigned long checksumLines = 0;
    unsigned long malformedLines = 0;
    unsigned long unreadableFiles = 0;
    unsigned long mismatches = 0;
    unsigned long verified = 0;  // read and matched
};

void warnCount(unsigned long count, const char* one, const char* many) {
    if (count == 0) return;
    reportMessage("WARNING: " + std::to_string(count) + " " + (count == 1 ? one : many));
}

class ListChecker {
public:
    // Keeps a reference to the options, which must outlive the checker.
    ListChecker(const Options& options, unsigned threads) : options_(options), digester_(threads) {}

    // Checks every entry of the list `listName` ("-" is standard input).
    bool checkList(const std::string& listName) {
        const bool fromStdin = listName == "-";
        const std::string shownName = fromStdin ? "standard input" : listName;
        FileHandle file(fromStdin ? stdin : std::fopen(listName.c_str(), "r"));
        if (!file) {
            reportError(listName, errno);
            return false;
        }

        ListTally tally;
        LineReader reader(file.get());
        std::string_view line;
        for (unsigned long lineNumber = 1; reader.next(line); ++lineNumber) {
            const int requiredBits = options_.bitsGiven ? options_.digestBits : 0;
            CheckLine parsed = parseCheckLine(line, requiredBits);
            switch (parsed.kind) {
            case CheckLine::Kind::comment:
            case CheckLine::Kind::empty:
                break;
            case CheckLine::Kind::malformed:
                ++tally.malformedLines;
                if (options_.warn) {
                    reportMessage(shownName + ": " + std::to_string(lineNumber) +
                                  ": improperly formatted checksum line");
                }
                break;
            case CheckLine::Kind::entry:
                ++tally.checksumLines;
                checkEntry(parsed, tally);
                break;
            }
        }
        // Entries before the read error have already been reported, but the list fails here
        // without the summary warnings, as its tally is incomplete.
        if (reader.error() != 0) {
            reportError(listName, reader.error());
            return false;
        }
        if (tally.checksumLines == 0) {
            reportMessage(shownName + ": no properly formatted checksum lines found");
            return false;
        }
        // Skipping every missing file must not let a list of them pass.
        const bool noneVerified = options_.ignoreMissing && tally.verified == 0;
        // Silences only the summary; the two failures above are reported even with status set.
        if (!options_.status) {
            warnCount(tally.malformedLines, "line is improperly formatted",
                      "lines are improperly formatted");
            warnCount(tally.unreadableFiles, "listed file could not be read",
                      "listed files could not be read");
            warnCount(tally.mismatches, "computed checksum did NOT match",
                      "computed checksums did NOT match");
            if (noneVerified) reportMessage(shownName + ": no file was verified");
        }
        // Malformed lines count against the list only under strict: three matches and one
        // malformed line give true without it, false with it.
        return !noneVerified && tally.unreadableFiles == 0 && tally.mismatches == 0 &&
               !(options_.strict && tally.malformedLines != 0);
    }

private:
    void checkEntry(const CheckLine& entry, ListTally& tally) {
        Digest computed;
        if (const int error = digester_.digestFile(entry.name, entry.digest.bits, computed)) {
            // Only ENOENT is skipped; another error, such as EACCES, still counts as unreadable.
            if (error == ENOENT && options_.ignoreMissing) return;
            reportError(entry.name, error);
            ++tally.unreadableFiles;
            if (!options_.status) writeOutputLine(formatCheckResult(entry.name, "FAILED open or read"));
        } else if (computed != entry.digest) {
            ++tally.mismatches;
            if (!options_.status) writeOutputLine(formatCheckResult(entry.name, "FAILED"));
        } else {
            ++tally.verified;
            if (!options_.status && !options_.quiet) writeOutputLine(formatCheckResult(entry.name, "OK"));
        }
    }

    const Options& options_;
    FileDigester digester_;
};

}  // namespace

bool checkFiles(const Options& options, unsigned threads) {
    ListChecker checker(options, threads);
    bool allGood = true;
    for (const std::string& listName : options.files) {
        // checkList stands left of && so that it runs for later lists even after one has failed.
        // With no lists the result is true.
        allGood = checker.checkList(listName) && allGood;
    }
    return allGood;
}

}  // namespace curvehashsum
