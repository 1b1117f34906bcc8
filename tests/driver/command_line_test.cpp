// The KAT programs' options: --jobs, --help, --version, and arguments they
// ignore.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/command_line.h"
#include "driver/repeated_text.h"
#include "driver/width_tag.h"
#include "fixture_expectations.h"

namespace kat::test {
namespace {

// Starts the KAT program as a child process in scratch folders and checks its exit status, its
// exact output, its warnings and the files it leaves behind. The runs that get past the options
// have MonteCarlo.txt taken away first, so they end with status 1 once the extremely-long file is
// done. What a result file should hold comes from the helpers in fixture_expectations.h or from
// hashHex, not from the program. The last test starts no program: it calls updateRepeatedText
// directly and compares it with plain Init, Update and Final calls.
const fs::path katTool = KATTOOL_PATH;
// The name the program gives itself in its messages, with the word size at its end: a wordBits of
// 64 gives "kattool64".
const std::string program = "kattool" + std::to_string(curvehash::wordBits);

// What a folder holds right after copyFixtures. Comparing it with filesIn shows that a run added
// or removed no file; it does not compare their contents.
const std::set<std::string> templateFiles = {"ShortMsgKAT.txt", "LongMsgKAT.txt", "ExtremelyLongMsgKAT.txt",
                                             "MonteCarlo.txt"};

TEST(CommandLine, HelpAndVersionPrintAndTouchNoFile) {
    ScratchDir dir;
    copyFixtures(dir.path());
    // Options take effect in the order given: --help comes first here, so the bad job count behind
    // it is not reported. The usage-error cases hold the reverse order, where the error wins.
    const ProgramRun help = runProgram(katTool, dir.path(), withArguments({"--help", "--jobs", "0"}));
    EXPECT_EQ(help.exitStatus, 0);
    // rfind with position 0 tests for a prefix, so the rest of the help text may change freely.
    EXPECT_EQ(help.out.rfind("Usage: " + program + " [--jobs N]\n   or: " + program + " --check", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const ProgramRun version = runProgram(katTool, dir.path(), withArguments({"--version"}));
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, program + " (curvehash) " KATTOOL_VERSION "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(filesIn(dir.path()), templateFiles);
}

TEST(CommandLine, UsageErrorsExitWithTwoAndTouchNoFile) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string range = "'--jobs' takes a number from 1 to 1024, not ";
    // The numbers probe both ends of the range: 0 and 1025 lie just outside 1 to 1024, and the
    // 20-digit one is above the largest 64-bit value, so it must not wrap round into the range.
    // "--jobs=" has an empty value, quoted as '', while "--jobs" alone has none and gets a
    // different message. A "--" ends the options without counting as a file for --check.
    const Case cases[] = {
        {{"--jobs", "0"}, range + "'0'"},
        {{"--jobs", "x"}, range + "'x'"},
        {{"--jobs=-1"}, range + "'-1'"},
        {{"--jobs", "+3"}, range + "'+3'"},
        {{"--jobs", "5x"}, range + "'5x'"},
        {{"--jobs", "1025"}, range + "'1025'"},
        {{"--jobs", "99999999999999999999"}, range + "'99999999999999999999'"},
        {{"--jobs="}, range + "''"},
        {{"--jobs"}, "option '--jobs' needs a number"},
        {{"--jobs", "0", "--help"}, range + "'0'"},
        {{"--check"}, "'--check' needs at least one file"},
        {{"--check", "--quiet", "--"}, "'--check' needs at least one file"},
        {{"--quiet"}, "option '--quiet' needs '--check'"},
        {{"--quiet", "ShortMsgKAT_224.64.txt"}, "option '--quiet' needs '--check'"},
        {{"--quiet", "--jobs", "2"}, "option '--quiet' needs '--check'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
        // A new folder for each case, so a file left by one case cannot be blamed on the next.
        ScratchDir dir;
        copyFixtures(dir.path());
        const ProgramRun run = runProgram(katTool, dir.path(), withArguments(c.arguments));
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, program + ": " + c.message + "\nTry '" + program + " --help' for more information.\n");
        EXPECT_EQ(filesIn(dir.path()), templateFiles);
    }
}

// Arguments other than the options are ignored as they always were, each
// with a warning; the run is the usual one (here it stops at the missing
// Monte Carlo template).
TEST(CommandLine, OtherArgumentsAreIgnoredWithAWarning) {
    ScratchDir dir;
    copyFixtures(dir.path());
    // The three earlier files are still made for 224 bits before the missing template ends the
    // run, which keeps the test short and leaves a result to inspect.
    fs::remove(dir / "MonteCarlo.txt");
    // Behind "--" even --help is an ordinary argument, so it is ignored with a warning and prints
    // no help.
    const ProgramRun run = runProgram(katTool, dir.path(), withArguments({"extra", "--bogus", "--", "--help"}));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "finished ShortMsgKAT for <224>\nfinished LongMsgKAT for <224>\n"
                       "finished ExtremelyLongMsgKAT for <224>\nCouldn't open <MonteCarlo.txt> for read\n");
    // The unknown option is named before the plain arguments, although 'extra' stands first on the
    // command line.
    const std::string warnings = program + ": ignoring unknown option '--bogus'\n" + program +
                                 ": ignoring argument 'extra'\n" + program + ": ignoring argument '--help'\n";
    // Just the beginning is compared, since the run may write more to standard error after the
    // warnings.
    EXPECT_EQ(run.err.substr(0, warnings.size()), warnings);
    EXPECT_EQ(readFile(dir / resultName("ShortMsgKAT", 224, widthTag)), expectedShortFile(224, widthTag));
}

// The extremely-long file does not depend on the thread count. The repeat
// count makes several hundred kilobytes, split over the threads.
TEST(CommandLine, TheExtremelyLongFileIsTheSameForEveryJobCount) {
    // 12001 repetitions of 64 bytes make 768064 bytes, and 12001 is not a multiple of 5, so five
    // threads cannot get equal shares of whole repetitions.
    constexpr int repeat = 12001;
    std::string message;
    for (int i = 0; i < repeat; ++i) {
        message += fixtureText;
    }
    const std::vector<unsigned char> bytes(message.begin(), message.end());
    const std::string name = resultName("ExtremelyLongMsgKAT", 224, widthTag);
    const std::string expected = "# " + name + "\n" + headerValues + "\nRepeat = " + std::to_string(repeat) +
                                 "\nText = " + fixtureText + "\nMD = " + hashHex(224, bytes, 8 * bytes.size()) + "\n";
    for (const char* jobs : {"1", "5"}) {
        SCOPED_TRACE(jobs);
        ScratchDir dir;
        copyFixtures(dir.path());
        fs::remove(dir / "MonteCarlo.txt");
        // Replaces the copied template. The header lines run straight into "Repeat" here, while
        // the result file is expected to have a blank line between them.
        writeFile(dir / "ExtremelyLongMsgKAT.txt",
                  headerValues + "Repeat = " + std::to_string(repeat) + "\nText = " + fixtureText + "\n");
        const ProgramRun run = runProgram(katTool, dir.path(), withArguments({"--jobs", jobs}));
        // Status 1 comes from the missing Monte Carlo template; the extremely-long file is
        // complete by then.
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(readFile(dir / name), expected);
    }
}

// Chunks of any size, on any thread count, absorb the same message as one
// Update per repetition, also where a block (24 bytes at 384 bits) spans
// two repetitions.
TEST(RepeatedText, ChunksGiveTheDigestOfOneUpdatePerRepetition) {
    const auto* text = reinterpret_cast<const unsigned char*>(fixtureText.data());
    for (const int digestBits : {224, 384, 512}) {
        for (const std::uint64_t repeat : {0, 1, 2, 3, 4, 7, 10}) {
            curvehash::HashState state;
            unsigned char expected[64] = {};
            ASSERT_EQ(curvehash::Init(&state, digestBits), curvehash::SUCCESS);
            for (std::uint64_t i = 0; i < repeat; ++i) {
                // The length is in bits: 512 is the 64 bytes of fixtureText. At 384 bits one
                // repetition fills two 24-byte blocks and leaves 16 bytes, so the next one starts
                // inside a block; after three (192 bytes) the two line up again.
                ASSERT_EQ(curvehash::Update(&state, text, 512), curvehash::SUCCESS);
            }
            ASSERT_EQ(curvehash::Final(&state, expected), curvehash::SUCCESS);
            // Chunk sizes count repetitions. With 10 repeats, chunks of 4 leave a last one of 2,
            // and chunks of 6 leave one of 4; with few repeats the chunk is larger than the whole
            // message. A chunk of 0 must give the same digest too.
            for (const std::uint64_t chunk : {0, 1, 2, 3, 4, 6}) {
                for (const unsigned threads : {1u, 3u}) {
                    SCOPED_TRACE(std::to_string(digestBits) + " bits, " + std::to_string(repeat) + " repeats, chunk " +
                                 std::to_string(chunk) + ", " + std::to_string(threads) + " threads");
                    std::vector<std::uint64_t> reported;
                    unsigned char digest[64] = {};
                    ASSERT_EQ(curvehash::Init(&state, digestBits), curvehash::SUCCESS);
                    ASSERT_EQ(updateRepeatedText(
                                  &state, text, repeat, threads,
                                  [&](std::uint64_t done, std::uint64_t total) {
                                      EXPECT_EQ(total, repeat);
                                      // Appends without a lock, so the progress calls must not
                                      // overlap, whatever the thread count.
                                      reported.push_back(done);
                                  },
                                  chunk),
                              curvehash::SUCCESS);
                    ASSERT_EQ(curvehash::Final(&state, digest), curvehash::SUCCESS);
                    EXPECT_EQ(toHex(digest, static_cast<std::size_t>(digestBits / 8)),
                              toHex(expected, static_cast<std::size_t>(digestBits / 8)));
                    // With no repetitions there need be no progress report. Otherwise the last one
                    // must name the full count and none may go backwards, though equal values may
                    // follow each other. The check for an empty list has to stop the test first,
                    // because back() needs an element.
                    if (repeat > 0) {
                        ASSERT_FALSE(reported.empty());
                        EXPECT_EQ(reported.back(), repeat);
                        EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace kat::test
