/*
 * Reads the tool's arguments in one pass and then settles the action. Operands and --quiet are
 * only collected during the pass, because their meaning depends on whether --check appears,
 * possibly after them. Help, version and a bad --jobs return from inside the loop, which is what
 * makes the first of them win. Unknown options and unused operands become warnings, not errors.
 */
#include "driver/command_line.h"

#include <charconv>
#include <string_view>

namespace kat {

namespace {

// A positive decimal number of at most maxJobs, nothing else: no sign, no
// blanks, no trailing characters.
bool parseJobs(std::string_view text, unsigned* jobs) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The empty test comes first because front() needs at least one character. "4x" stops before
    // the end, "0" and "1025" are out of range, and a number too large for unsigned sets error.
    if (text.empty() || text.front() == '+' || error != std::errc() || end != text.data() + text.size() ||
        value == 0 || value > maxJobs) {
        // The caller's value is untouched on failure.
        return false;
    }
    *jobs = value;
    return true;
}

// Takes the line over by value, so warnings gathered so far stay in the result.
CommandLine usageError(CommandLine line, std::string message) {
    line.action = CommandLine::Action::usageError;
    line.error = std::move(message);
    return line;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool check = false;
    bool optionsEnded = false;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-" and an empty argument count as operands, as does everything after "--".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            operands.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            line.action = CommandLine::Action::help;
            return line;
        } else if (argument == "--version") {
            line.action = CommandLine::Action::version;
            return line;
        } else if (argument == "--check") {
            check = true;
        } else if (argument == "--quiet") {
            line.quiet = true;
        } else if (argument == "--jobs" || argument.starts_with("--jobs=")) {
            std::string_view value;
            if (argument == "--jobs") {
                // Checked before ++i, which would otherwise step past the last argument.
                if (i + 1 == argc) {
                    return usageError(std::move(line), "option '--jobs' needs a number");
                }
                value = argv[++i];
            } else {
                // Seven is the length of "--jobs="; an empty rest is refused by parseJobs.
                value = argument.substr(7);
            }
            if (!parseJobs(value, &line.jobs)) {
                return usageError(std::move(line), "'--jobs' takes a number from 1 to " + std::to_string(maxJobs) +
                                                       ", not '" + std::string(value) + "'");
            }
        } else {
            // Names must match in full. "--job 4" gives a warning for "--job", and "4" becomes an
            // operand: a file with --check, ignored without it.
            line.warnings.push_back("ignoring unknown option '" + std::string(argument) + "'");
        }
    }
    // Decided after the loop so that "a.txt --check" works like "--check a.txt".
    if (check) {
        if (operands.empty()) {
            return usageError(std::move(line), "'--check' needs at least one file");
        }
        line.action = CommandLine::Action::check;
        line.files = std::move(operands);
        return line;
    }
    // An option of --check alone would otherwise be dropped on the way to
    // writing twelve files where the user meant to check some.
    if (line.quiet) {
        return usageError(std::move(line), "option '--quiet' needs '--check'");
    }
    for (const std::string& operand : operands) {
        line.warnings.push_back("ignoring argument '" + operand + "'");
    }
    // The action is still generate here, and files stays empty.
    return line;
}

// The name is inserted as given, so it must not be null: a std::string is built from it.
std::string usageText(const char* program) {
    const std::string name = program;
    return "Usage: " + name + " [--jobs N]\n"
           "   or: " + name + " --check [--quiet] [--jobs N] FILE...\n"
           "\n"
           "Without --check, reads ShortMsgKAT.txt, LongMsgKAT.txt, ExtremelyLongMsgKAT.txt\n"
           "and MonteCarlo.txt from the current directory and writes their result files\n"
           "for 224-, 256- and 384-bit digests there.\n"
           "\n"
           "With --check, recomputes every digest of the given result files, from this\n"
           "program or any other implementation, and names each vector that differs.\n"
           "\n"
           "  --check      check result files instead of writing them\n"
           "  --quiet      with --check: print only failures\n"
           "  --jobs N     hash the extremely-long message on N threads\n"
           "               (default: every processor this process may use)\n"
           "  --help       print this text and exit\n"
           "  --version    print the version and exit\n"
           "\n"
           "Exit status: 0 success; with --check 1 when a digest differs, a file is\n"
           "malformed or cannot be read; 2 for a usage error. Without --check, the code\n"
           "of the first generator that failed.\n";
}

}  // namespace kat
