// What a generator should read from a template, worked out independently
// of the driver with plain string searches: the fuzz targets compare the
// result file with it.
//
// Reading rules: a marker is found at its first occurrence behind the read
// position; a decimal is white space, an optional sign and digits that fit
// an int; a hexadecimal field skips blanks up to its first digit, ends at
// the first non-digit behind a digit or at a line end (newline or carriage
// return), that character consumed, and keeps its last 2 * byteCount digits
// right-aligned; a word is white space, then everything up to the next
// white space.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/result_file_check.h"

namespace kat::fuzz {

enum class ModelOutcome {
    complete,        // the generator reads everything it needs
    noAlgorithmName,
    noPrincipalSubmitter,
    badLength,       // "Len = " without a usable bit length
    missingMessage,  // no "Msg = " behind a bit length of at least 1
    badRepeat,       // "Repeat = " missing or without a usable count
    badText,         // "Text = " missing, its word not 64 characters, or a NUL in it
    missingSeed      // no "Seed = "
};

struct TemplateModel {
    ModelOutcome outcome = ModelOutcome::complete;
    ExpectedHeader header;
    std::vector<MessageVector> vectors;  // message-vector templates
    int repeat = 0;                      // extremely long message
    std::string text;                    // its 64 bytes
    std::string seed;                    // Monte Carlo: 128 bytes
};

TemplateModel readTemplate(ResultKind kind, std::string_view templateText);

}  // namespace kat::fuzz
