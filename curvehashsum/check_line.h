// Reading one line of a checksum list: either form written by curvehashsum
// (line_format.h), with or without the escape backslash, and comments.
#pragma once

#include <string>
#include <string_view>

#include "curvehashsum/digest.h"

namespace curvehashsum {

struct CheckLine {
    enum class Kind { entry, comment, empty, malformed };
    Kind kind = Kind::malformed;
    Digest digest;     // entry only
    std::string name;  // entry only, unescaped
};

// `line` comes without its newline; a carriage return before the newline
// (a CRLF line end) is dropped, and a line that is then empty is ignored.
// Blanks before the digest are skipped and a '#' there starts a comment. A digest line with " *" instead of two
// blanks before the name (the binary-mode mark) is accepted as well.
// requiredBits 0 accepts every digest length, otherwise only that one.
CheckLine parseCheckLine(std::string_view line, int requiredBits);

}  // namespace curvehashsum
