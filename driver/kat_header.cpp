#include "driver/kat_header.h"

#include <cctype>

#include "driver/kat_text.h"

namespace kat {

namespace {

constexpr auto valueCapacity = static_cast<std::size_t>(headerValueCapacity);

// Reads the rest of the line into `value` (without its line end), then
// consumes the line end and all white space behind it, blank lines
// included. A carriage return counts as a line end, so neither CR LF nor a
// lone CR leaves one in the value. Returns the length of the value; one of
// headerValueCapacity or more did not fit and is never cut (`value` then
// holds nothing of use).
std::size_t readHeaderValue(std::FILE* stream, char (&value)[headerValueCapacity]) {
    std::size_t length = 0;
    int c = std::getc(stream);
    while (c != EOF && c != '\n' && c != '\r') {
        if (length < valueCapacity - 1) {
            value[length] = static_cast<char>(c);
        }
        ++length;
        c = std::getc(stream);
    }
    if (length >= valueCapacity) {
        return length;
    }
    value[length] = '\0';
    while (c != EOF && std::isspace(c)) {
        c = std::getc(stream);
    }
    if (c != EOF) {
        std::ungetc(c, stream);
    }
    return length;
}

// True when the value fits; otherwise its length goes to *overlongLength.
bool fits(std::size_t length, std::size_t* overlongLength) {
    if (length < valueCapacity) {
        return true;
    }
    if (overlongLength != nullptr) {
        *overlongLength = length;
    }
    return false;
}

}  // namespace

HeaderCopy copyHeader(std::FILE* templateStream, std::FILE* resultStream, const char* resultName,
                      bool blankLineAfter, std::size_t* overlongLength) {
    char value[headerValueCapacity];
    std::fprintf(resultStream, "# %s\n", resultName);
    if (!seekMarker(templateStream, "# Algorithm Name:") || !fits(readHeaderValue(templateStream, value), overlongLength)) {
        return HeaderCopy::noAlgorithmName;
    }
    std::fprintf(resultStream, "# Algorithm Name:%s\n", value);
    if (!seekMarker(templateStream, "# Principal Submitter:") || !fits(readHeaderValue(templateStream, value), overlongLength)) {
        return HeaderCopy::noPrincipalSubmitter;
    }
    std::fprintf(resultStream, blankLineAfter ? "# Principal Submitter:%s\n\n" : "# Principal Submitter:%s\n", value);
    return HeaderCopy::copied;
}

}  // namespace kat
