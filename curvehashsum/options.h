// The command line of curvehashsum: options may stand anywhere before "--",
// long options may be shortened to any unambiguous prefix and take their
// value as "--bits=N" or "--bits N", short ones may be grouped ("-cw") and
// take it as "-a N" or "-aN".
#pragma once

#include <span>
#include <string>
#include <vector>

#include "curvehashsum/digest.h"

namespace curvehashsum {

struct Options {
    int digestBits = defaultDigestBits;
    bool bitsGiven = false;      // -a/--bits appeared
    bool check = false;          // -c/--check
    bool tag = false;            // --tag
    bool binary = false;         // -b/--binary (the last of -b and -t counts)
    bool binaryOrText = false;   // -b/--binary or -t/--text appeared
    bool zero = false;           // -z/--zero
    bool ignoreMissing = false;  // --ignore-missing
    bool quiet = false;          // --quiet
    bool status = false;         // --status
    bool strict = false;         // --strict
    bool warn = false;           // -w/--warn
    unsigned threads = 0;        // --threads/--num-threads; 0: every available processor
    std::vector<std::string> files;  // never empty: "-" when none was given
};

struct ParsedArguments {
    enum class Action { run, help, version, usageError };
    Action action = Action::run;
    Options options;
    std::string error;  // for usageError: what is wrong, without the program name
};

// `arguments` excludes the program name.
ParsedArguments parseArguments(std::span<const char* const> arguments);

}  // namespace curvehashsum
