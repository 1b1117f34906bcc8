// The lines curvehashsum writes on standard output.
//
//   hex  NAME                    a digest line (the default form)
//   CURVEHASH-256 (NAME) = hex   a digest line in the BSD-style tag form
//   NAME: OK                     a result of --check
//
// Each begins with a backslash when NAME needs escaping (name_escape.h).
#pragma once

#include <string>
#include <string_view>

#include "curvehashsum/digest.h"

namespace curvehash {

// Start of a tag-form line, followed by the digest length in bits.
inline constexpr std::string_view tagPrefix = "CURVEHASH-";

std::string formatDigestLine(const Digest& digest, std::string_view name, bool tagForm);

std::string formatCheckResult(std::string_view name, std::string_view verdict);

}  // namespace curvehash
