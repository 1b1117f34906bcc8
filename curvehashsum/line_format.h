// The lines curvehashsum writes on standard output.
//
//   hex  NAME                    a digest line (the default form)
//   hex *NAME                    the same with --binary
//   CURVEHASH-256 (NAME) = hex   a digest line in the BSD-style tag form
//   NAME: OK                     a result of --check
//
// Each begins with a backslash when NAME needs escaping (name_escape.h),
// and ends with a newline. With --zero a digest line ends with a NUL byte
// instead and its name is written as it is, unescaped.
#pragma once

#include <string>
#include <string_view>

#include "curvehashsum/digest.h"

namespace curvehashsum {

// Start of a tag-form line, followed by the digest length in bits.
inline constexpr std::string_view tagPrefix = "CURVEHASH-";

struct DigestLineStyle {
    bool tag = false;     // the tag form
    bool binary = false;  // "*" before the name (the default form only)
    bool zero = false;    // NUL-terminated, name unescaped
};

std::string formatDigestLine(const Digest& digest, std::string_view name, DigestLineStyle style);

std::string formatCheckResult(std::string_view name, std::string_view verdict);

}  // namespace curvehashsum
