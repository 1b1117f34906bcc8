// Messages on standard error, each "curvehashsum: ..." on a line of its own.
// Standard output is flushed first so that both streams stay in order when
// they share a terminal.
#pragma once

#include <string_view>

namespace curvehashsum {

inline constexpr std::string_view programName = "curvehashsum";

// "curvehashsum: <message>"
void reportMessage(std::string_view message);

// "curvehashsum: <subject>: <the system's text for errorNumber>", or
// "not enough memory" for ENOMEM
void reportError(std::string_view subject, int errorNumber);

}  // namespace curvehashsum
