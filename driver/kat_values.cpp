/*
 * Parses single values by wrapping each in an in-memory stream and handing it to the template
 * readers. parseDecimal() and parseWord() then insist that only white space is left. decodeHex()
 * makes no such check, so hexDigits() has to approve the value and its length first.
 */
#include "driver/kat_values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/kat_text.h"

namespace kat {

namespace {

// A read-only stream over a copy of one value. A newline closes the copy,
// as it closes a field in a template.
class ValueStream {
public:
    explicit ValueStream(std::string_view value) : copy_(value) {
        // The newline also keeps the copy from being empty, so fmemopen gets a size of at least 1
        // even for an empty value.
        copy_.push_back('\n');
        stream_ = fmemopen(copy_.data(), copy_.size(), "r");
    }
    ~ValueStream() {
        if (stream_ != nullptr) {
            std::fclose(stream_);
        }
    }
    ValueStream(const ValueStream&) = delete;
    ValueStream& operator=(const ValueStream&) = delete;

    std::FILE* get() const { return stream_; }

    // True when nothing but white space is left.
    bool restIsBlank() const {
        for (int c = std::getc(stream_); c != EOF; c = std::getc(stream_)) {
            if (!std::isspace(c)) {
                return false;
            }
        }
        return true;
    }

private:
    std::string copy_;
    std::FILE* stream_ = nullptr;
};

}  // namespace

bool parseDecimal(std::string_view value, int* number) {
    ValueStream stream(value);
    return stream.get() != nullptr && readDecimal(stream.get(), number) && stream.restIsBlank();
}

bool parseWord(std::string_view value, char* word, std::size_t length) {
    ValueStream stream(value);
    // readWord returns the full word length, stored or not, so "abc" with length 2 yields 3 and is
    // refused rather than cut.
    return stream.get() != nullptr && readWord(stream.get(), word, length) == length && stream.restIsBlank();
}

std::size_t hexDigits(std::string_view value) {
    const bool allHex = std::all_of(value.begin(), value.end(),
                                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    return allHex ? value.size() : 0;
}

void decodeHex(std::string_view value, unsigned char* bytes, int byteCount) {
    ValueStream stream(value);
    // The empty marker matches at once without consuming a character, so decoding starts at the
    // first digit: "0AFF" with byteCount 2 gives 0x0A, 0xFF.
    if (stream.get() == nullptr || scanHexField(stream.get(), bytes, byteCount, "") == 0) {
        std::memset(bytes, 0, static_cast<std::size_t>(std::max(byteCount, 0)));
    }
}

}  // namespace kat
