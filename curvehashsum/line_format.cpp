#include "curvehashsum/line_format.h"

#include "curvehashsum/name_escape.h"

namespace curvehash {

std::string formatDigestLine(const Digest& digest, std::string_view name, bool tagForm) {
    const LineName lineName = escapeName(name);
    std::string line = lineName.escaped ? "\\" : "";
    if (tagForm) {
        line += tagPrefix;
        line += std::to_string(digest.bits);
        line += " (";
        line += lineName.text;
        line += ") = ";
        line += toHex(digest);
    } else {
        line += toHex(digest);
        line += "  ";
        line += lineName.text;
    }
    line += '\n';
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

}  // namespace curvehash
