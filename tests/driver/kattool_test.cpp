// The KAT program of this width run as a whole, in scratch folders.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/width_tag.h"
#include "fixture_expectations.h"

namespace kat::test {
namespace {

const fs::path katTool = KATTOOL_PATH;

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

const char* const finishedLines224[] = {
    "finished ShortMsgKAT for <224>\n", "finished LongMsgKAT for <224>\n",
    "finished ExtremelyLongMsgKAT for <224>\n"};

// The run stops at the first failing generator: with MonteCarlo.txt missing
// only the first three result files of 224 bits exist.
TEST(KatTool, StopsAtFirstFailureAfterThe224BitFiles) {
    ScratchDir dir;
    copyFixtures(dir.path());
    fs::remove(dir / "MonteCarlo.txt");

    const ProgramRun run = runProgram(katTool, dir.path());

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, std::string(finishedLines224[0]) + finishedLines224[1] + finishedLines224[2] +
                           "Couldn't open <MonteCarlo.txt> for read\n");
    EXPECT_EQ(run.err, "");
    const std::string shortName = resultName("ShortMsgKAT", 224, widthTag);
    const std::string longName = resultName("LongMsgKAT", 224, widthTag);
    const std::string extremelyLongName = resultName("ExtremelyLongMsgKAT", 224, widthTag);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"ShortMsgKAT.txt", "LongMsgKAT.txt",
                                                           "ExtremelyLongMsgKAT.txt", shortName, longName,
                                                           extremelyLongName}));
    EXPECT_EQ(readFile(dir / shortName), expectedShortFile(224, widthTag));
    EXPECT_EQ(readFile(dir / longName), expectedLongFile(224, widthTag));
    EXPECT_EQ(readFile(dir / extremelyLongName), expectedExtremelyLongFile(224, widthTag));
}

struct FailureCase {
    const char* name;
    std::function<void(const fs::path&)> prepare;  // changes the fixtures
    int finishedBefore;                            // generators that finish first
    int exitStatus;
    std::string message;
};

std::function<void(const fs::path&)> withTemplate(const char* name, std::string text) {
    return [name, text](const fs::path& dir) { writeFile(dir / name, text); };
}

std::function<void(const fs::path&)> without(const char* name) {
    return [name](const fs::path& dir) { fs::remove(dir / name); };
}

// The result file of `stem` at 224 bits made a link to a full device.
std::function<void(const fs::path&)> resultOnFullDevice(const char* stem) {
    return [stem](const fs::path& dir) {
        fs::create_symlink("/dev/full", dir / resultName(stem, 224, widthTag));
    };
}

const std::string header = "# Algorithm Name: a\n# Principal Submitter: b\n";
const std::string text64(64, 't');

TEST(KatTool, EachFailureEndsTheRunWithItsCodeAndMessage) {
    const std::string shortResult = resultName("ShortMsgKAT", 224, widthTag);
    const FailureCase cases[] = {
        {"short template missing", without("ShortMsgKAT.txt"), 0, 1, "Couldn't open <ShortMsgKAT.txt> for read\n"},
        {"long template missing", without("LongMsgKAT.txt"), 1, 1, "Couldn't open <LongMsgKAT.txt> for read\n"},
        {"extremely-long template missing", without("ExtremelyLongMsgKAT.txt"), 2, 1,
         "Couldn't open <ExtremelyLongMsgKAT.txt> for read\n"},
        {"result file not writable",
         [&](const fs::path& dir) { fs::create_directory(dir / shortResult); }, 0, 1,
         "Couldn't open <" + shortResult + "> for write\n"},
        {"short result on a full device", resultOnFullDevice("ShortMsgKAT"), 0, 1,
         "Couldn't write <" + shortResult + ">\n"},
        {"Monte Carlo result on a full device", resultOnFullDevice("MonteCarlo"), 3, 1,
         "Couldn't write <" + resultName("MonteCarlo", 224, widthTag) + ">\n"},

        {"short: no name", withTemplate("ShortMsgKAT.txt", "# Principal Submitter: b\n"), 0, 2,
         "genShortMsg: Couldn't read Algorithm Name\n"},
        {"short: submitter before name",
         withTemplate("ShortMsgKAT.txt", "# Principal Submitter: b\n# Algorithm Name: a\nLen = 0\n"), 0, 2,
         "genShortMsg: Couldn't read Principal Submitter\n"},
        {"long: no name", withTemplate("LongMsgKAT.txt", "\n"), 1, 2, "genLongMsg: Couldn't read Algorithm Name\n"},
        {"long: no submitter", withTemplate("LongMsgKAT.txt", "# Algorithm Name: a\n"), 1, 2,
         "genLongMsg: Couldn't read Principal Submitter\n"},
        {"extremely long: no name", withTemplate("ExtremelyLongMsgKAT.txt", ""), 2, 2,
         "genExtremelyLongMsg: Couldn't read Algorithm Name\n"},
        {"extremely long: no submitter", withTemplate("ExtremelyLongMsgKAT.txt", "# Algorithm Name: a\n"), 2, 2,
         "genExtremelyLongMsg: Couldn't read Principal Submitter\n"},
        {"Monte Carlo: no name", withTemplate("MonteCarlo.txt", "Seed = 00\n"), 3, 2,
         "genMonteCarlo: Couldn't read Algorithm Name\n"},
        {"Monte Carlo: no submitter", withTemplate("MonteCarlo.txt", "# Algorithm Name: a\nSeed = 00\n"), 3, 2,
         "genMonteCarlo: Couldn't read Principal Submitter\n"},
        {"overlong name", withTemplate("ShortMsgKAT.txt", "# Algorithm Name:" + std::string(200, 'n') +
                                                              "\n# Principal Submitter: b\n"),
         0, 2, "genShortMsg: Couldn't read Algorithm Name\n"},

        {"short: no message", withTemplate("ShortMsgKAT.txt", header + "Len = 0\nLen = 8\n"), 0, 3,
         "ERROR: unable to read 'Msg' from <ShortMsgKAT.txt>\n"},
        {"long: no message", withTemplate("LongMsgKAT.txt", header + "Len = 8\nMD = 00\n"), 1, 3,
         "ERROR: unable to read 'Msg' from <LongMsgKAT.txt>\n"},
        {"short: length no number", withTemplate("ShortMsgKAT.txt", header + "Len = x\nMsg = 00\n"), 0, 3,
         "ERROR: unable to read 'Len' from <ShortMsgKAT.txt>\n"},
        {"long: length too long", withTemplate("LongMsgKAT.txt", header + "Len = 34305\nMsg = 00\n"), 1, 3,
         "ERROR: unable to read 'Len' from <LongMsgKAT.txt>\n"},
        {"no repeat", withTemplate("ExtremelyLongMsgKAT.txt", header + "Text = " + text64 + "\n"), 2, 3,
         "ERROR: unable to read 'Repeat' from <ExtremelyLongMsgKAT.txt>\n"},
        {"repeat no number", withTemplate("ExtremelyLongMsgKAT.txt", header + "Repeat = many\nText = " + text64 + "\n"),
         2, 3, "ERROR: unable to read 'Repeat' from <ExtremelyLongMsgKAT.txt>\n"},
        {"repeat beyond int",
         withTemplate("ExtremelyLongMsgKAT.txt", header + "Repeat = 2147483648\nText = " + text64 + "\n"), 2, 3,
         "ERROR: unable to read 'Repeat' from <ExtremelyLongMsgKAT.txt>\n"},
        {"no text", withTemplate("ExtremelyLongMsgKAT.txt", header + "Repeat = 1\n"), 2, 3,
         "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n"},
        {"text before repeat",
         withTemplate("ExtremelyLongMsgKAT.txt", header + "Text = " + text64 + "\nRepeat = 1\n"), 2, 3,
         "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n"},
        {"text of 63", withTemplate("ExtremelyLongMsgKAT.txt", header + "Repeat = 1\nText = " + text64.substr(1) + "\n"),
         2, 3, "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n"},
        {"text of 65", withTemplate("ExtremelyLongMsgKAT.txt", header + "Repeat = 1\nText = " + text64 + "u\n"), 2, 3,
         "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n"},
        {"no seed", withTemplate("MonteCarlo.txt", header + "Sed = 00\n"), 3, 3,
         "ERROR: unable to read 'Seed' from <MonteCarlo.txt>\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copyFixtures(dir.path());
        c.prepare(dir.path());
        const ProgramRun run = runProgram(katTool, dir.path());
        std::string expected;
        for (int i = 0; i < c.finishedBefore; ++i) {
            expected += finishedLines224[i];
        }
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(run.out, expected + c.message);
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(fs::exists(dir / resultName("ShortMsgKAT", 256, widthTag)));
    }
}

#ifdef KATTOOL32_PATH
// Apart from their first line, which names the file, kattool32 writes the
// same result files as kattool64.
TEST(KatTool, BothWidthsWriteTheSameFiles) {
    ScratchDir dir64;
    ScratchDir dir32;
    for (const ScratchDir* dir : {&dir64, &dir32}) {
        copyFixtures(dir->path());
        fs::remove(dir->path() / "MonteCarlo.txt");
    }
    const ProgramRun run64 = runProgram(katTool, dir64.path());
    const ProgramRun run32 = runProgram(KATTOOL32_PATH, dir32.path());
    EXPECT_EQ(run64.exitStatus, 1);
    EXPECT_EQ(run32.exitStatus, 1);
    EXPECT_EQ(run32.out, run64.out);
    for (const char* stem : {"ShortMsgKAT", "LongMsgKAT", "ExtremelyLongMsgKAT"}) {
        SCOPED_TRACE(stem);
        const std::string name64 = resultName(stem, 224, "64.");
        const std::string name32 = resultName(stem, 224, "32.");
        const std::string text64 = readFile(dir64 / name64);
        const std::string text32 = readFile(dir32 / name32);
        ASSERT_FALSE(text64.empty());
        EXPECT_EQ(text32.substr(0, text32.find('\n')), "# " + name32);
        EXPECT_EQ(text32.substr(text32.find('\n')), text64.substr(text64.find('\n')));
    }
}
#endif

}  // namespace
}  // namespace kat::test
