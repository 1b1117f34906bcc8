// Reading a result file as numbered "key = value" entries.
//
// A result file, from these programs or any other implementation, is a
// sequence of lines; the ones that matter have the form "Key = value" with
// one of the keys below. Every other line (the header, comments, blank
// lines, keys of no interest such as "COUNT = ") is passed over. Lines may
// end in LF or CR LF, and blanks may surround the key and the "=".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kat {

enum class EntryKey { len, msg, md, repeat, text, seed, j };

// "Len", "Msg", "MD", "Repeat", "Text", "Seed" or "j".
const char* entryKeyName(EntryKey key);

struct Entry {
    EntryKey key;
    std::string_view value;  // blanks around it removed; valid until the next read
    long line;               // 1 for the first line of the file
};

class EntryReader {
public:
    enum class Status { entry, end, lineTooLong, readError };

    // Longest line accepted; a line of long-message vectors with a message
    // of 1 MiB fits.
    static constexpr std::size_t maxLineLength = (std::size_t{1} << 21) + 64;

    explicit EntryReader(std::FILE* stream) : stream_(stream) {}

    // Moves to the next entry. After `end`, `lineTooLong` or `readError`,
    // line() tells the last line read (for lineTooLong: the long one).
    Status next();

    const Entry& entry() const { return entry_; }
    long line() const { return line_; }

private:
    bool readLine(Status* status);

    std::FILE* stream_;
    std::string text_;  // the current line, reused: memory follows the longest line
    long line_ = 0;
    Entry entry_{EntryKey::len, {}, 0};
};

}  // namespace kat
