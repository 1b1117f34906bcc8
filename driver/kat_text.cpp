#include "driver/kat_text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace kat {

int seekMarker(std::FILE* stream, const char* marker) {
    char window[markerWindow + 1] = {};
    const int length = static_cast<int>(std::min<std::size_t>(std::strlen(marker), markerWindow));
    for (int i = 0; i < length; ++i) {
        const int c = std::getc(stream);
        if (c == EOF) {
            return 0;
        }
        window[i] = static_cast<char>(c);
    }
    while (std::memcmp(window, marker, static_cast<std::size_t>(length)) != 0) {
        std::memmove(window, window + 1, static_cast<std::size_t>(length - 1));
        const int c = std::getc(stream);
        if (c == EOF) {
            return 0;
        }
        window[length - 1] = static_cast<char>(c);
    }
    return 1;
}

namespace {

int hexDigitValue(int c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c - 'A' + 10;
}

// Nibble i of a big-endian byte string: the high half of byte i / 2 for
// even i, the low half for odd i.
void setNibble(unsigned char* bytes, std::size_t i, int value) {
    unsigned char& byte = bytes[i / 2];
    if (i % 2 == 0) {
        byte = static_cast<unsigned char>((byte & 0x0F) | (value << 4));
    } else {
        byte = static_cast<unsigned char>((byte & 0xF0) | value);
    }
}

// Rotates a byte string of `count` bytes towards the front by one nibble.
void rotateOneNibble(unsigned char* bytes, std::size_t count) {
    const unsigned char first = bytes[0];
    for (std::size_t i = 0; i + 1 < count; ++i) {
        bytes[i] = static_cast<unsigned char>((bytes[i] << 4) | (bytes[i + 1] >> 4));
    }
    bytes[count - 1] = static_cast<unsigned char>((bytes[count - 1] << 4) | (first >> 4));
}

}  // namespace

int scanHexField(std::FILE* stream, unsigned char* buffer, int byteCount, const char* marker) {
    const auto bytes = static_cast<std::size_t>(std::max(byteCount, 0));
    std::memset(buffer, 0, bytes);
    if (!seekMarker(stream, marker)) {
        return 0;
    }
    // Shifting the whole buffer by a nibble per digit would cost
    // byteCount steps a digit. Instead the digits go round the buffer as a
    // ring of 2 * byteCount nibbles, and one rotation at the end puts the
    // last digits read, right-aligned, into place: after `digits` digits the
    // oldest kept one (or, for fewer digits, the first of the zero nibbles
    // that pad the front) sits at nibble digits mod 2 * byteCount.
    const std::size_t nibbles = 2 * bytes;
    std::size_t digits = 0;
    for (;;) {
        const int c = std::getc(stream);
        if (c == EOF) {
            break;
        }
        if (std::isxdigit(c)) {
            if (nibbles != 0) {
                setNibble(buffer, digits % nibbles, hexDigitValue(c));
            }
            ++digits;
        } else if (digits > 0 || c == '\n' || c == '\r') {
            break;
        }
    }
    if (nibbles == 0) {
        return 1;
    }
    const std::size_t start = digits % nibbles;
    std::rotate(buffer, buffer + start / 2, buffer + bytes);
    if (start % 2 != 0) {
        rotateOneNibble(buffer, bytes);
    }
    return 1;
}

void writeHexLine(std::FILE* stream, const char* label, const unsigned char* bytes, int byteCount) {
    std::fprintf(stream, "%s", label);
    for (int i = 0; i < byteCount; ++i) {
        std::fprintf(stream, "%02X", bytes[i]);
    }
    if (byteCount == 0) {
        std::fprintf(stream, "00");
    }
    std::fprintf(stream, "\n");
}

bool readDecimal(std::FILE* stream, int* value) {
    int c = std::getc(stream);
    while (c != EOF && std::isspace(c)) {
        c = std::getc(stream);
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getc(stream);
    }
    // Magnitudes are collected only up to just past the range of int, so
    // the accumulator never overflows however many digits follow.
    constexpr long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    bool anyDigit = false;
    while (c != EOF && std::isdigit(c)) {
        anyDigit = true;
        magnitude = std::min(magnitude * 10 + (c - '0'), limit + 1);
        c = std::getc(stream);
    }
    if (c != EOF) {
        std::ungetc(c, stream);
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (!anyDigit || signedValue < INT_MIN || signedValue > INT_MAX) {
        return false;
    }
    *value = static_cast<int>(signedValue);
    return true;
}

std::size_t readWord(std::FILE* stream, char* word, std::size_t capacity) {
    int c = std::getc(stream);
    while (c != EOF && std::isspace(c)) {
        c = std::getc(stream);
    }
    std::size_t length = 0;
    while (c != EOF && !std::isspace(c)) {
        if (length < capacity) {
            word[length] = static_cast<char>(c);
        }
        ++length;
        c = std::getc(stream);
    }
    if (c != EOF) {
        std::ungetc(c, stream);
    }
    word[std::min(length, capacity)] = '\0';
    return length;
}

}  // namespace kat
