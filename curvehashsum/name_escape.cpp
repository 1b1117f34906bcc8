/*
 * Rewrites backslash, newline and carriage return in a name as two-character sequences so that it
 * fits on one line, and reverses this. `escaped` is set only when something was replaced, so other
 * names keep their plain form.
 */
#include "curvehashsum/name_escape.h"

namespace curvehashsum {

LineName escapeName(std::string_view name) {
    LineName result{false, {}};
    result.text.reserve(name.size());
    for (char c : name) {
        if (c == '\\') {
            result.text += "\\\\";
            result.escaped = true;
        } else if (c == '\n') {
            result.text += "\\n";
            result.escaped = true;
        } else if (c == '\r') {
            result.text += "\\r";
            result.escaped = true;
        } else {
            result.text.push_back(c);
        }
    }
    return result;
}

std::optional<std::string> unescapeName(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name.push_back(text[i]);
            continue;
        }
        // A lone backslash at the end has nothing to escape.
        if (++i == text.size()) return std::nullopt;
        if (text[i] == '\\') {
            name.push_back('\\');
        } else if (text[i] == 'n') {
            name.push_back('\n');
        } else if (text[i] == 'r') {
            name.push_back('\r');
        } else {
            // escapeName writes no other sequence, so one such as "\t" is refused rather than
            // passed through.
            return std::nullopt;
        }
    }
    return name;
}

}  // namespace curvehashsum
