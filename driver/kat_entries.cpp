/*
 * Turns a stdio stream into entries, one line at a time. next() loops over readLine(), which
 * refills one shared buffer, and stops at the first line with a known key before its '='. The
 * entry's value is a view into that buffer, so the next call invalidates it.
 */
#include "driver/kat_entries.h"

#include <cctype>

namespace kat {

namespace {

constexpr struct {
    EntryKey key;
    std::string_view name;
} keyNames[] = {
    {EntryKey::len, "Len"},   {EntryKey::msg, "Msg"},   {EntryKey::md, "MD"}, {EntryKey::repeat, "Repeat"},
    {EntryKey::text, "Text"}, {EntryKey::seed, "Seed"}, {EntryKey::j, "j"},
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

const char* entryKeyName(EntryKey key) {
    for (const auto& known : keyNames) {
        if (known.key == key) {
            // Callers print this with %s; data() is NUL-terminated only because each name views a
            // whole string literal.
            return known.name.data();
        }
    }
    return "?";
}

bool EntryReader::readLine(Status* status) {
    text_.clear();
    int c = std::getc(stream_);
    if (c == EOF) {
        *status = std::ferror(stream_) ? Status::readError : Status::end;
        return false;
    }
    // Counted once a first character arrives, so an empty file leaves the number at 0.
    ++line_;
    while (c != EOF && c != '\n') {
        if (text_.size() == maxLineLength) {
            *status = Status::lineTooLong;
            return false;
        }
        text_.push_back(static_cast<char>(c));
        c = std::getc(stream_);
    }
    // A last line without a newline is accepted; one cut off by a read error is not.
    if (c == EOF && std::ferror(stream_)) {
        *status = Status::readError;
        return false;
    }
    return true;
}

EntryReader::Status EntryReader::next() {
    Status status = Status::end;
    while (readLine(&status)) {
        const std::string_view line = text_;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        // Splitting at the first '=' leaves later ones in the value: "Text = a=b" gives "a=b".
        const std::string_view name = trimmed(line.substr(0, equals));
        for (const auto& known : keyNames) {
            if (name == known.name) {
                entry_ = {known.key, trimmed(line.substr(equals + 1)), line_};
                return Status::entry;
            }
        }
    }
    return status;
}

}  // namespace kat
