// Standard output, one finished line at a time.
//
// Every line is flushed as soon as it is written, so that a run that is
// killed keeps the lines it completed and a reader of a pipe sees each
// result when it is known. A failed write (a full disk, or a closed pipe
// while SIGPIPE is ignored) is reported as "write error: <reason>" and ends
// the program at once with status 1: nothing more could reach the reader.
#pragma once

#include <string_view>

namespace curvehashsum {

void writeOutputLine(std::string_view line);

}  // namespace curvehashsum
