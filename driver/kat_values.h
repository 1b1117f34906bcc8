// Values of result-file entries, read by the same primitives that read
// template fields (driver/kat_text.h), so that a number or a word means in a
// result file what it means in a template. Each reader takes the whole
// value: anything but blanks behind it makes the value unusable.
#pragma once

#include <cstddef>
#include <string_view>

namespace kat {

// A decimal integer as "%d" reads it (optional sign, digits, within int).
bool parseDecimal(std::string_view value, int* number);

// One word of exactly `length` characters, stored in word[0, length] with a
// terminator.
bool parseWord(std::string_view value, char* word, std::size_t length);

// The number of digits of a value made of hexadecimal digits only (either
// case); 0 for anything else, the empty value included.
std::size_t hexDigits(std::string_view value);

// Decodes a value of exactly 2 * byteCount hexadecimal digits (checked with
// hexDigits) into bytes[0, byteCount), first digits first.
void decodeHex(std::string_view value, unsigned char* bytes, int byteCount);

}  // namespace kat
