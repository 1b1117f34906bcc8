// The command line of kattool64 and kattool32.
//
//   kattool64                  write the twelve result files (as always)
//   kattool64 --check FILE...  recompute and compare the digests of result files
//   --quiet                    with --check: print failures only
//   --jobs N, --jobs=N         threads for hashing (N >= 1); default: every
//                              processor the process may run on
//   --help, --version          print and exit, touching no file
//
// Without --check, arguments that are not options are ignored, with a
// warning, as the program always ignored its arguments; --quiet, which
// means something only to --check, is a usage error. "--" ends the
// options: everything after it is a file (with --check) or ignored.
#pragma once

#include <string>
#include <vector>

namespace kat {

// Upper bound of --jobs: more threads than this only cost memory.
inline constexpr unsigned maxJobs = 1024;

struct CommandLine {
    enum class Action { generate, check, help, version, usageError };

    Action action = Action::generate;
    unsigned jobs = 0;  // 0: not given
    bool quiet = false;
    std::vector<std::string> files;     // with --check
    std::vector<std::string> warnings;  // arguments ignored, one text each
    std::string error;                  // for usageError
};

// Reads argv[1, argc). Arguments are taken in order; the first --help,
// --version or usage error decides the action, so `--help --jobs 0` prints
// the help and `--jobs 0 --help` is a usage error.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The text that --help prints, for the program called `program`.
std::string usageText(const char* program);

}  // namespace kat
