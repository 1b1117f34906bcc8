// kattool64 / kattool32: writes the twelve KAT result files from the four
// templates in the current directory, or, with --check, checks result
// files. See driver/command_line.h for the options.
#include <cstdio>
#include <string>

#include "driver/command_line.h"
#include "driver/kat_check.h"
#include "driver/kat_generators.h"
#include "driver/width_tag.h"
#include "hash/parallel.h"
#include "hash/setup_check.h"

// Turns the command line into one action and an exit status. Help, version and usage errors are
// answered at once, before the hash setup is looked at. Generating and checking share the steps
// behind the switch, namely setup check, warnings and thread count, and then return the code of
// their run as the exit status.
int main(int argc, char** argv) {
    using kat::CommandLine;
    const char* const program = kat::programName;
    const CommandLine line = kat::parseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::help:
        std::fputs(kat::usageText(program).c_str(), stdout);
        return 0;
    case CommandLine::Action::version:
        std::printf("%s (curvehash) %s\n", program, CURVEHASH_VERSION);
        return 0;
    case CommandLine::Action::usageError:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, line.error.c_str(),
                     program);
        return 2;
    case CommandLine::Action::generate:
    case CommandLine::Action::check:
        break;
    }
    // A setup error ends the program before any template or result file is opened, and before the
    // warnings are printed.
    if (const char* error = curvehash::hashSetupError()) {
        std::fprintf(stderr, "%s: %s\n", program, error);
        return 2;
    }
    for (const std::string& warning : line.warnings) {
        std::fprintf(stderr, "%s: %s\n", program, warning.c_str());
    }
    // A job count of 0 stands for no fixed number, and the available processors decide.
    const unsigned threads = line.jobs != 0 ? line.jobs : curvehash::availableProcessors();
    if (line.action == CommandLine::Action::check) {
        kat::CheckOptions options;
        options.quiet = line.quiet;
        options.threads = threads;
        return kat::checkKatFiles(line.files, options);
    }
    kat::KatOptions options;
    options.threads = threads;
    return kat::runKatGenerators(options);
}
