// File names in checksum lines. A name holding a backslash, a newline or a
// carriage return would break the one-line format (or be cut at a CRLF line
// end), so such a line begins with a backslash and the name is written with
// "\\" for a backslash, "\n" for a newline and "\r" for a carriage return.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace curvehashsum {

struct LineName {
    bool escaped;      // the line must begin with a backslash
    std::string text;  // the name as it is written in the line
};

LineName escapeName(std::string_view name);

// The name that `text` stands for in an escaped line; nullopt when the text
// holds a backslash that starts none of the three escapes.
std::optional<std::string> unescapeName(std::string_view text);

}  // namespace curvehashsum
