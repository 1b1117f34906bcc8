// The header copy with which every result file begins.
#pragma once

#include <cstddef>
#include <cstdio>

namespace kat {

// Capacity of a header value, terminator included.
inline constexpr int headerValueCapacity = 128;

enum class HeaderCopy {
    copied,              // the template stands behind the header
    noAlgorithmName,     // "# Algorithm Name:" missing, or its value too long
    noPrincipalSubmitter // "# Principal Submitter:" missing after it, or too long
};

// Writes "# <resultName>", then the template's Algorithm Name and Principal
// Submitter lines, values verbatim (the blank after the colon included). A
// value ends at its line end; a carriage return before the newline is
// dropped, an empty value is written empty. `blankLineAfter` adds one blank
// line behind the submitter line (all result files but the short-message
// ones). A value too long for the buffer ends the copy like a missing
// marker; its length is then stored in *overlongLength when given.
HeaderCopy copyHeader(std::FILE* templateStream, std::FILE* resultStream, const char* resultName,
                      bool blankLineAfter, std::size_t* overlongLength = nullptr);

}  // namespace kat
