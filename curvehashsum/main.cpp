// curvehashsum: print or check curve-hash checksums, in the manner of the
// usual checksum tools (sha256sum and its siblings).
#include <cerrno>
#include <cstdio>
#include <new>
#include <span>

#include "curvehashsum/check_files.h"
#include "curvehashsum/diagnostics.h"
#include "curvehashsum/hash_files.h"
#include "curvehashsum/options.h"
#include "curvehashsum/usage.h"
#include "hash/parallel.h"
#include "hash/setup_check.h"

namespace {

constexpr int exitSuccess = 0;
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// A full disk or a closed pipe shows only when standard output is flushed.
int finishOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        curvehashsum::reportError("write error", errno != 0 ? errno : EIO);
        return exitFailure;
    }
    return status;
}

int run(int argc, char** argv) {
    using curvehashsum::ParsedArguments;
    const ParsedArguments parsed =
        curvehashsum::parseArguments(std::span<const char* const>(argv + 1, argv + argc));
    switch (parsed.action) {
    case ParsedArguments::Action::usageError:
        curvehashsum::reportMessage(parsed.error);
        curvehashsum::printTryHelp(stderr);
        return exitUsage;
    case ParsedArguments::Action::help:
        curvehashsum::printHelp(stdout);
        return finishOutput(exitSuccess);
    case ParsedArguments::Action::version:
        curvehashsum::printVersion(stdout);
        return finishOutput(exitSuccess);
    case ParsedArguments::Action::run:
        break;
    }
    if (const char* error = curvehash::hashSetupError()) {
        curvehashsum::reportMessage(error);
        return exitUsage;
    }
    const curvehashsum::Options& options = parsed.options;
    const unsigned threads = options.threads != 0 ? options.threads : curvehash::availableProcessors();
    const bool ok = options.check ? curvehashsum::checkFiles(options, threads)
                                  : curvehashsum::hashFiles(options, threads);
    return finishOutput(ok ? exitSuccess : exitFailure);
}

}  // namespace

int main(int argc, char** argv) {
    // Each file's own shortage is reported with its name and the others go
    // on; what is left (the arguments, a check list) ends the run here.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        curvehashsum::reportMessage("not enough memory");
        return finishOutput(exitFailure);
    }
}
