// The KAT program of this width with one job and with several, where the
// Monte Carlo chains run from the start beside the other generators: a
// failing generator ends the run with the same status, messages and files,
// and no later result file appears.
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "driver/width_tag.h"
#include "fixture_expectations.h"

namespace kat::test {
namespace {

const fs::path katTool = KATTOOL_PATH;

struct Outcome {
    ProgramRun run;
    std::map<std::string, std::string> files;  // name -> contents; folders as "<folder>"
};

Outcome runWithJobs(const std::function<void(const fs::path&)>& prepare, const char* jobs) {
    ScratchDir dir;
    copyFixtures(dir.path());
    prepare(dir.path());
    Outcome outcome{runProgram(katTool, dir.path(), withArguments({"--jobs", jobs})), {}};
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        outcome.files[entry.path().filename().string()] = entry.is_directory() ? "<folder>" : readFile(entry.path());
    }
    return outcome;
}

struct FailureCase {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    int exitStatus;
    std::string lastLine;  // on standard output
    std::string absent;    // the result file of the generator after the failing one
};

void expectTheSameEndOnEveryJobCount(const FailureCase& c) {
    SCOPED_TRACE(c.name);
    const Outcome alone = runWithJobs(c.prepare, "1");
    EXPECT_EQ(alone.run.exitStatus, c.exitStatus);
    ASSERT_GE(alone.run.out.size(), c.lastLine.size());
    EXPECT_EQ(alone.run.out.substr(alone.run.out.size() - c.lastLine.size()), c.lastLine);
    EXPECT_EQ(alone.files.count(c.absent), 0u);
    const Outcome parallel = runWithJobs(c.prepare, "4");
    EXPECT_EQ(parallel.run.exitStatus, alone.run.exitStatus);
    EXPECT_EQ(parallel.run.out, alone.run.out);
    EXPECT_EQ(parallel.run.err, alone.run.err);
    EXPECT_EQ(parallel.files, alone.files);
}

std::function<void(const fs::path&)> folderAt(const char* stem, int digestBits) {
    return [=](const fs::path& dir) { fs::create_directory(dir / resultName(stem, digestBits, widthTag)); };
}

// The chains are under way when the run ends; their end is cancelled.
TEST(KatToolJobs, AFailureBeforeTheFirstChainIsWrittenEndsTheRunAsOnOneJob) {
    const std::string monteCarlo224 = resultName("MonteCarlo", 224, widthTag);
    const FailureCase cases[] = {
        {"extremely long at 224: text too short",
         [](const fs::path& dir) {
             writeFile(dir / "ExtremelyLongMsgKAT.txt", headerValues + "Repeat = 1\nText = short\n");
         },
         3, "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n", monteCarlo224},
        {"Monte Carlo at 224: result name is a folder", folderAt("MonteCarlo", 224), 1,
         "Couldn't open <" + monteCarlo224 + "> for write\n", resultName("ShortMsgKAT", 256, widthTag)},
    };
    for (const FailureCase& c : cases) {
        expectTheSameEndOnEveryJobCount(c);
    }
}

// The 224-bit chain, computed ahead, is written in its place; the failure
// at 256 bits leaves no later file, although their chains were under way.
// Each run hashes the whole chain of 100,000 messages, so only the 64-bit
// suite of the optimised carry-less build runs it: the driver's threads are
// the same code in every build, and the in-process whole-run tests cover
// them in the others.
TEST(KatToolJobs, AFailureAfterAChainComputedAheadEndsTheRunAsOnOneJob) {
#if defined(CURVEHASH_PORTABLE_ONLY) || defined(CURVEHASH_VERIFY)
    GTEST_SKIP() << "skipped in the portable-only and the checking builds: two runs of the full 224-bit chain";
#endif
    if (curvehash::wordBits != 64) {
        GTEST_SKIP() << "the 64-bit suite runs it";
    }
    if (curvehash::test::programsRunEmulated) {
        GTEST_SKIP() << "skipped under the emulator: two runs of the full 224-bit chain take minutes there";
    }
    const std::string short256 = resultName("ShortMsgKAT", 256, widthTag);
    expectTheSameEndOnEveryJobCount({"short at 256: result name is a folder", folderAt("ShortMsgKAT", 256), 1,
                                     "finished MonteCarloKAT for <224>\nCouldn't open <" + short256 + "> for write\n",
                                     resultName("LongMsgKAT", 256, widthTag)});
}

}  // namespace
}  // namespace kat::test
