// File names in checksum lines. A name holding a backslash or a newline
// would break the one-line format, so such a line begins with a backslash
// and the name is written with "\\" for a backslash and "\n" for a newline.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace curvehash {

struct LineName {
    bool escaped;      // the line must begin with a backslash
    std::string text;  // the name as it is written in the line
};

LineName escapeName(std::string_view name);

// The name that `text` stands for in an escaped line; nullopt when the text
// holds a backslash that starts neither "\\" nor "\n".
std::optional<std::string> unescapeName(std::string_view text);

}  // namespace curvehash
