/*
 * Builds output lines as strings, a digest line in one of two forms or a check result, and leaves
 * writing them to the caller. A leading backslash tells a reader that the name is escaped.
 */
#include "curvehashsum/line_format.h"

#include "curvehashsum/name_escape.h"

namespace curvehashsum {

std::string formatDigestLine(const Digest& digest, std::string_view name, DigestLineStyle style) {
    // With `zero` a NUL ends the line, so a newline in the name cannot be taken for its end.
    const LineName lineName = style.zero ? LineName{false, std::string(name)} : escapeName(name);
    std::string line = lineName.escaped ? "\\" : "";
    if (style.tag) {
        line += tagPrefix;
        line += std::to_string(digest.bits);
        line += " (";
        line += lineName.text;
        line += ") = ";
        line += toHex(digest);
    } else {
        line += toHex(digest);
        line += style.binary ? " *" : "  ";
        line += lineName.text;
    }
    line += style.zero ? '\0' : '\n';
    return line;
}

std::string formatCheckResult(std::string_view name, std::string_view verdict) {
    const LineName lineName = escapeName(name);
    std::string line = lineName.escaped ? "\\" : "";
    line += lineName.text;
    line += ": ";
    line += verdict;
    line += '\n';
    return line;
}

}  // namespace curvehashsum
