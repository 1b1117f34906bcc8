// The whole run in-process on several threads: the Monte Carlo chains
// computed ahead beside the other generators leave the console, the result
// code and every file as the run on one thread leaves them.
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kat_generators.h"
#include "driver/monte_carlo_ahead.h"
#include "driver/width_tag.h"
#include "fixture_expectations.h"

namespace kat::test {
namespace {

// Runs all the generators in a scratch folder and compares what a run leaves behind: code,
// console, reasons and folder contents. Successful runs are checked against expected files on each
// thread count, failing ones against the same failure on one thread. The last test drives
// MonteCarloAhead directly: its workers borrow from a ThreadBudget, a claim names the exact inputs
// of a chain, and the loans must be back once the object is destroyed. The reference there is the
// same chain stepped on the calling thread.
constexpr int shortInner = 3;
// The run and expectedMonteCarloFile must get the same two counts, here 4 groups of 3 steps, or
// their files could not agree.
constexpr int shortOuter = 4;

struct RunOutcome {
    int code;
    std::string console;
    std::string reasons;
    std::map<std::string, std::string> files;  // name -> contents; folders as "<folder>"
};

RunOutcome runWholeRun(const std::function<void(const fs::path&)>& prepare, unsigned threads) {
    ScratchDir dir;
    copyFixtures(dir.path());
    // Comes after the fixtures are copied, so that it can replace one of them or occupy the name
    // of a result.
    prepare(dir.path());
    Stream console(std::tmpfile());
    Stream reasons(std::tmpfile());
    KatOptions options;
    options.directory = dir.path().c_str();
    options.console = console.get();
    options.reasons = reasons.get();
    options.progressStream = nullptr;
    options.threads = threads;
    options.monteCarloInner = shortInner;
    options.monteCarloOuter = shortOuter;
    // A braced list is evaluated from left to right, so the run is over before its two streams are
    // read. The file map starts empty and is filled below; it sorts by name, so the order of the
    // folder listing does not matter.
    RunOutcome outcome{runKatGenerators(options), contentsOf(console.get()), contentsOf(reasons.get()), {}};
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        outcome.files[name] = entry.is_directory() ? "<folder>" : readFile(entry.path());
    }
    return outcome;
}

std::string finishedLines(int digestBits) {
    std::string lines;
    for (const char* stem : {"ShortMsgKAT", "LongMsgKAT", "ExtremelyLongMsgKAT", "MonteCarloKAT"}) {
        lines.append("finished ").append(stem).append(" for <").append(std::to_string(digestBits)).append(">\n");
    }
    return lines;
}

TEST(WholeRun, WritesTheSameTwelveFilesOnEveryThreadCount) {
    for (const unsigned threads : {1u, 2u, 3u, 4u, 16u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const RunOutcome run = runWholeRun([](const fs::path&) {}, threads);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.console, finishedLines(224) + finishedLines(256) + finishedLines(384));
        EXPECT_EQ(run.reasons, "");
        // Twelve results, four for each of three digest lengths, beside the four input files; a
        // leftover temporary file would raise the count.
        EXPECT_EQ(run.files.size(), 16u);
        for (const int bits : {224, 256, 384}) {
            EXPECT_EQ(run.files.at(resultName("ShortMsgKAT", bits, widthTag)), expectedShortFile(bits, widthTag));
            EXPECT_EQ(run.files.at(resultName("LongMsgKAT", bits, widthTag)), expectedLongFile(bits, widthTag));
            EXPECT_EQ(run.files.at(resultName("ExtremelyLongMsgKAT", bits, widthTag)),
                      expectedExtremelyLongFile(bits, widthTag));
            EXPECT_EQ(run.files.at(resultName("MonteCarlo", bits, widthTag)),
                      expectedMonteCarloFile(bits, widthTag, fixtureSeed(), shortInner, shortOuter));
        }
    }
}

std::function<void(const fs::path&)> folderAt(const char* stem, int digestBits) {
    // A folder under the result's name keeps that file from being opened for writing. The lambda
    // copies its captures because it is called after folderAt has returned; stem is copied as a
    // pointer only, so its text must live that long, as a literal does.
    return [=](const fs::path& dir) { fs::create_directory(dir / resultName(stem, digestBits, widthTag)); };
}

// A generator that fails before, between or at the chains computed ahead
// ends the run exactly as on one thread: same code, messages and files, no
// later result file.
TEST(WholeRun, AFailingGeneratorEndsTheRunAsOnOneThread) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        int code;
        const char* absent;  // a result file of a later generator
    };
    // Unusable input ends the run with 3, a result name taken by a folder with 1.
    const Case cases[] = {
        {"extremely long at 224: text too short",
         [](const fs::path& dir) {
             writeFile(dir / "ExtremelyLongMsgKAT.txt", headerValues + "Repeat = 1\nText = short\n");
         },
         3, "MonteCarlo_224"},
        {"Monte Carlo at 224: no seed",
         [](const fs::path& dir) { writeFile(dir / "MonteCarlo.txt", headerValues + "Sed = 00\n"); }, 3,
         "ShortMsgKAT_256"},
        {"short at 256: result name is a folder", folderAt("ShortMsgKAT", 256), 1, "MonteCarlo_256"},
        {"Monte Carlo at 256: result name is a folder", folderAt("MonteCarlo", 256), 1, "ShortMsgKAT_384"},
        {"extremely long at 384: result name is a folder", folderAt("ExtremelyLongMsgKAT", 384), 1,
         "MonteCarlo_384"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunOutcome alone = runWholeRun(c.prepare, 1);
        EXPECT_EQ(alone.code, c.code);
        EXPECT_EQ(alone.files.count(std::string(c.absent) + "." + widthTag + "txt"), 0u);
        for (const unsigned threads : {2u, 4u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const RunOutcome run = runWholeRun(c.prepare, threads);
            EXPECT_EQ(run.code, alone.code);
            EXPECT_EQ(run.console, alone.console);
            EXPECT_EQ(run.reasons, alone.reasons);
            // Covers the results finished before the failure too, and a chain computed ahead for a
            // generator that is no longer reached must not show up as a file.
            EXPECT_EQ(run.files, alone.files);
        }
    }
}

// The chain that Hash gives on the calling thread, group by group.
std::vector<std::string> chainOnThisThread(int digestBits, const unsigned char (&seed)[monteCarloMessageBytes],
                                           int inner, int outer) {
    unsigned char message[monteCarloMessageBytes];
    unsigned char digest[monteCarloMessageBytes];
    std::memcpy(message, seed, sizeof message);
    std::memcpy(digest, seed, sizeof digest);
    std::vector<std::string> groups;
    // Message and digest both start as the seed and carry over from group to group; only the
    // digest at the end of a group is kept. With inner 5 and outer 3 those are the digests after
    // steps 5, 10 and 15.
    for (int j = 0; j < outer; ++j) {
        for (int i = 0; i < inner; ++i) {
            monteCarloStep(digestBits, message, digest);
        }
        groups.push_back(toHex(digest, static_cast<std::size_t>(digestBits / 8)));
    }
    return groups;
}

// Returns once a worker has begun the chain, not when it is finished. A claim made earlier could
// take the chain back and give nullptr. Without workers this would spin forever.
void waitUntilTaken(MonteCarloAhead& ahead, int digestBits) {
    while (!ahead.taken(digestBits)) {
        std::this_thread::yield();
    }
}

TEST(MonteCarloAhead, GivesTheChainOfTheCallingThreadToTheGeneratorWithItsInputs) {
    unsigned char seed[monteCarloMessageBytes];
    for (std::size_t i = 0; i < sizeof seed; ++i) {
        seed[i] = static_cast<unsigned char>(3 * i + 1);
    }
    unsigned char otherSeed[monteCarloMessageBytes];
    std::memcpy(otherSeed, seed, sizeof seed);
    // One flipped bit far into the seed: a claim that compared only its first bytes would wrongly
    // match.
    otherSeed[127] ^= 1;
    const int lengths[] = {256, 384};
    ThreadBudget budget(4);
    {
        // One worker takes the chains in the order given.
        MonteCarloAhead ahead(seed, lengths, 5, 3, 1, budget);
        waitUntilTaken(ahead, 256);
        // Each of these four claims differs from the chain in one input: seed, inner count, outer
        // count, digest length. A refusal must not use the chain up, since the matching claim
        // after them still has to get it.
        EXPECT_EQ(ahead.claim(256, otherSeed, 5, 3), nullptr);
        EXPECT_EQ(ahead.claim(256, seed, 4, 3), nullptr);
        EXPECT_EQ(ahead.claim(256, seed, 5, 2), nullptr);
        EXPECT_EQ(ahead.claim(224, seed, 5, 3), nullptr);
        const MonteCarloAhead::Chain* chain = ahead.claim(256, seed, 5, 3);
        ASSERT_NE(chain, nullptr);
        const std::vector<std::string> expected = chainOnThisThread(256, seed, 5, 3);
        for (int j = 0; j < 3; ++j) {
            // The worker may not have reached group j yet, as taken only says that it has begun,
            // so groupDigest must not hand out an unfinished digest. 32 bytes are the 256 bits.
            EXPECT_EQ(toHex(ahead.groupDigest(chain, j), 32), expected[static_cast<std::size_t>(j)]) << j;
        }
        // The 384-bit chain is either under way or taken back; either way
        // it is right or the generator's own.
        if (const MonteCarloAhead::Chain* next = ahead.claim(384, seed, 5, 3); next != nullptr) {
            EXPECT_EQ(toHex(ahead.groupDigest(next, 2), 48), chainOnThisThread(384, seed, 5, 3)[2]);
        }
    }
    EXPECT_EQ(budget.available(), 4u);
    {
        // Without workers every chain goes back to its generator.
        MonteCarloAhead ahead(seed, lengths, 5, 3, 0, budget);
        EXPECT_EQ(ahead.claim(256, seed, 5, 3), nullptr);
        EXPECT_EQ(ahead.claim(384, seed, 5, 3), nullptr);
    }
    {
        // Chains of hours end with the run: the end cancels them and
        // returns the loans.
        MonteCarloAhead ahead(seed, lengths, INT_MAX, 100, 2, budget);
        waitUntilTaken(ahead, 256);
        waitUntilTaken(ahead, 384);
        // Both workers still hold a loan, 4 - 2 = 2; the check after the block wants them back
        // although neither chain can have finished.
        EXPECT_EQ(budget.available(), 2u);
    }
    EXPECT_EQ(budget.available(), 4u);
}

}  // namespace
}  // namespace kat::test
