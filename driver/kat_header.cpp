#include "driver/kat_header.h"

#include <cctype>

#include "driver/kat_text.h"

namespace kat {

namespace {

// Reads the rest of the line into `value` (without its line end), then
// consumes the line end and all white space behind it, blank lines
// included. A carriage return counts as a line end, so neither CR LF nor a
// lone CR leaves one in the value. Returns false when the value does not
// fit the buffer: it is never cut.
bool readHeaderValue(std::FILE* stream, char (&value)[headerValueCapacity]) {
    int length = 0;
    int c = std::getc(stream);
    while (c != EOF && c != '\n' && c != '\r') {
        if (length == headerValueCapacity - 1) {
            return false;
        }
        value[length++] = static_cast<char>(c);
        c = std::getc(stream);
    }
    value[length] = '\0';
    while (c != EOF && std::isspace(c)) {
        c = std::getc(stream);
    }
    if (c != EOF) {
        std::ungetc(c, stream);
    }
    return true;
}

}  // namespace

HeaderCopy copyHeader(std::FILE* templateStream, std::FILE* resultStream, const char* resultName,
                      bool blankLineAfter) {
    char value[headerValueCapacity];
    std::fprintf(resultStream, "# %s\n", resultName);
    if (!seekMarker(templateStream, "# Algorithm Name:") || !readHeaderValue(templateStream, value)) {
        return HeaderCopy::noAlgorithmName;
    }
    std::fprintf(resultStream, "# Algorithm Name:%s\n", value);
    if (!seekMarker(templateStream, "# Principal Submitter:") || !readHeaderValue(templateStream, value)) {
        return HeaderCopy::noPrincipalSubmitter;
    }
    std::fprintf(resultStream, blankLineAfter ? "# Principal Submitter:%s\n\n" : "# Principal Submitter:%s\n", value);
    return HeaderCopy::copied;
}

}  // namespace kat
