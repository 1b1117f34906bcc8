// Internal parameters of the KAT generators.
//
// The programs always run with the defaults: templates and result files in
// the current directory, messages on standard output, the progress line on
// standard error when it is a terminal, Monte Carlo chains of 100 groups of
// 1000 hashes. Tests and fuzz targets change them to run a generator in a
// chosen directory, on streams of their own (a template held in memory via
// fmemopen, a result file on /dev/full) or on shorter chains.
#pragma once

#include <cstdio>

#include "driver/monte_carlo_chain.h"

namespace kat {

class MonteCarloAhead;
class ThreadBudget;

struct KatOptions {
    // Folder of the templates and result files; nullptr: the current one.
    // Messages and result-file headers always name the files without it.
    const char* directory = nullptr;

    // Borrowed streams that replace opening the template or creating the
    // result file. The generator reads or writes them but never closes them;
    // a borrowed result stream is flushed and checked at the end.
    std::FILE* templateStream = nullptr;
    std::FILE* resultStream = nullptr;

    // Console messages; nullptr: standard output.
    std::FILE* console = nullptr;

    // Reasons behind console messages ("kattool64: <file>: <reason>");
    // nullptr: standard error.
    std::FILE* reasons = nullptr;

    // Progress line; nullptr: none. By default standard error, drawn only
    // when the stream is a terminal and the generator has worked for more
    // than progressDelaySeconds, redrawn at most every
    // progressIntervalSeconds.
    std::FILE* progressStream = stderr;
    bool progressOnlyOnTerminal = true;
    double progressDelaySeconds = 0.5;
    double progressIntervalSeconds = 0.1;

    // Threads that a run may keep busy: they hash the extremely-long
    // message, and runKatGenerators lends up to three of them to the Monte
    // Carlo chains; 0 or 1: the calling thread alone. The programs pass the
    // processors they may run on, or the count given with --jobs.
    unsigned threads = 1;

    // Monte Carlo chain: outer groups, each of inner hashes.
    int monteCarloInner = monteCarloInnerHashes;
    int monteCarloOuter = 100;

    // Set by runKatGenerators for the generators of its run: the budget of
    // `threads` that the extremely-long message shares with the Monte Carlo
    // chains computed ahead (it takes what they leave, counted anew for
    // each chunk), and those chains. nullptr: none.
    ThreadBudget* threadBudget = nullptr;
    MonteCarloAhead* monteCarloAhead = nullptr;
};

}  // namespace kat
