// Text primitives shared by the KAT generators.
//
// Templates are read strictly from front to back: a generator asks for the
// markers it needs in order, and everything between them is passed over by
// the marker search without being interpreted. Result files are written
// with formatted writes only.
#pragma once

#include <cstddef>
#include <cstdio>

namespace kat {

// Longest marker prefix that seekMarker compares; longer markers match on
// their first markerWindow characters.
inline constexpr int markerWindow = 49;

// Consumes the stream up to and including the first occurrence of `marker`
// (case counts, newlines are ordinary characters). Returns 1 when found, the
// stream then standing right behind it, or 0 at the end of the stream.
int seekMarker(std::FILE* stream, const char* marker);

// Clears buffer[0..byteCount), seeks `marker`, then reads the hexadecimal
// field behind it as one big-endian number right-aligned in byteCount bytes:
// blanks before the first digit are skipped, the first character after a
// digit, or a line end (newline or carriage return), ends the field and is
// consumed; of more than 2 * byteCount digits the last ones remain.
// Returns 1 when the marker was found (also for a field without digits,
// which leaves the buffer zero) and 0 when it was not. A byteCount below 1
// consumes the field and stores nothing.
int scanHexField(std::FILE* stream, unsigned char* buffer, int byteCount, const char* marker);

// Writes `label`, the bytes as "%02X" pairs ("00" for byteCount 0) and "\n".
void writeHexLine(std::FILE* stream, const char* label, const unsigned char* bytes, int byteCount);

// Reads a decimal integer the way "%d" does (white space, optional sign,
// digits; the first character after them stays unread). Returns false when
// no digit follows or the value lies outside the range of int.
bool readDecimal(std::FILE* stream, int* value);

// Reads one word the way "%s" does (white space skipped, then everything up
// to the next white space, which stays unread). At most `capacity`
// characters are stored, followed by a terminator, so `word` needs
// capacity + 1 bytes; the return value is the full length of the word,
// which may exceed capacity (the excess is consumed and dropped).
std::size_t readWord(std::FILE* stream, char* word, std::size_t capacity);

}  // namespace kat
