// The KAT program of this width run as a whole, in scratch folders.
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/width_tag.h"
#include "field/field_path.h"
#include "fixture_expectations.h"

namespace kat::test {
namespace {

// Runs the KAT program as a child process in a fresh scratch folder, then checks its exit status,
// both output streams and the files it leaves. The usual path is to copy the fixtures, change or
// remove a template, start the program and compare. A missing template is sometimes the failure
// under test and sometimes only a way to end the run before the costly Monte Carlo chains, so that
// the result files written by then can be checked. The generators run in the order short, long,
// extremely long, Monte Carlo, with 224 bits first, and many expectations rest on that order.
const fs::path katTool = KATTOOL_PATH;

// A second line on standard error, behind a console message.
std::string reason(const std::string& file, const std::string& text) {
    // The result ends in a newline because the tests compare the whole error stream with it: for
    // "MonteCarlo.txt" and "Is a directory" it is the program name followed by ": MonteCarlo.txt:
    // Is a directory" and a line end.
    return std::string(programName) + ": " + file + ": " + text + "\n";
}

// The order is that in which the generators finish, so the first n entries are the output of a run
// whose generator n + 1 fails. There is no entry for Monte Carlo, so an index must stay below 3.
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
    // The output is compared whole, so a line too many fails the test as well as one missing. The
    // first entry is turned into a std::string because two plain C strings cannot be joined with
    // +.
    EXPECT_EQ(run.out, std::string(finishedLines224[0]) + finishedLines224[1] + finishedLines224[2] +
                           "Couldn't open <MonteCarlo.txt> for read\n");
    EXPECT_EQ(run.err, reason("MonteCarlo.txt", "No such file or directory"));
    const std::string shortName = resultName("ShortMsgKAT", 224, widthTag);
    const std::string longName = resultName("LongMsgKAT", 224, widthTag);
    const std::string extremelyLongName = resultName("ExtremelyLongMsgKAT", 224, widthTag);
    // The whole folder is compared, which also shows that no temporary file and no Monte Carlo or
    // 256-bit result is left. MonteCarlo.txt is not in the set because the test removed it.
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"ShortMsgKAT.txt", "LongMsgKAT.txt",
                                                           "ExtremelyLongMsgKAT.txt", shortName, longName,
                                                           extremelyLongName}));
    EXPECT_EQ(readFile(dir / shortName), expectedShortFile(224, widthTag));
    EXPECT_EQ(readFile(dir / longName), expectedLongFile(224, widthTag));
    EXPECT_EQ(readFile(dir / extremelyLongName), expectedExtremelyLongFile(224, widthTag));
}

// Sets an environment variable for the programs this test starts, and
// removes it again.
class ScopedEnvironment {
public:
    // The last argument of setenv lets the new value replace one already set. The object has to
    // exist before runProgram is called and live until it returns, which a local variable declared
    // ahead of the call ensures.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnvironment() { unsetenv(name_); }
    // With a copy there would be two destructors for one variable, and the first to run would
    // unset it while the other object still stands for it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object.
    const char* name_;
};

// A field path that the environment asks for and that is unknown, or that
// this processor or build cannot run, stops the program before it reads or
// writes anything, with the status of a usage error.
TEST(KatTool, RefusesAFieldPathItCannotRun) {
    // These two names must be refused on every machine. The loop below adds the known paths that
    // this processor or build cannot run, so the number of cases differs from one machine to
    // another.
    std::vector<std::string> refused = {"clmul1024", "CLMUL256"};
    for (curvehash::FieldPath path : curvehash::allFieldPaths)
        if (!curvehash::fieldPathAvailable(path)) refused.push_back(curvehash::fieldPathName(path));
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        copyFixtures(dir.path());
        // Taken after the fixtures are copied and compared again after the run, so that a result
        // or temporary file created before the refusal would show.
        const std::set<std::string> before = filesIn(dir.path());
        const ScopedEnvironment environment(curvehash::fieldPathVariable, name);
        const ProgramRun run = runProgram(katTool, dir.path());
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        // Only the start of the message is fixed: the variable with the refused name. The text
        // that follows is left open, and the whole message is printed on a mismatch.
        EXPECT_TRUE(run.err.starts_with(std::string(programName) + ": CURVEHASH_FIELD_PATH=" + name + ": "))
            << run.err;
        EXPECT_EQ(filesIn(dir.path()), before);
    }
}

// Every path this processor runs, asked for by name, writes the same files
// (the 224-bit ones: without MonteCarlo.txt the run ends there, before the
// chains that take the portable path most of a minute).
TEST(KatTool, EveryFieldPathWritesTheSameFiles) {
    for (curvehash::FieldPath path : curvehash::availableFieldPaths()) {
        SCOPED_TRACE(curvehash::fieldPathName(path));
        ScratchDir dir;
        copyFixtures(dir.path());
        fs::remove(dir / "MonteCarlo.txt");
        const ScopedEnvironment environment(curvehash::fieldPathVariable, curvehash::fieldPathName(path));
        const ProgramRun run = runProgram(katTool, dir.path());
        // Status 1 is the expected end here, since the Monte Carlo template is missing. A status
        // of 2 would mean that the path itself was refused.
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        // The paths are not compared with one another: each is held against the same expected
        // text, which makes them equal and also correct.
        EXPECT_EQ(readFile(dir / resultName("ShortMsgKAT", 224, widthTag)), expectedShortFile(224, widthTag));
        EXPECT_EQ(readFile(dir / resultName("LongMsgKAT", 224, widthTag)), expectedLongFile(224, widthTag));
        EXPECT_EQ(readFile(dir / resultName("ExtremelyLongMsgKAT", 224, widthTag)),
                  expectedExtremelyLongFile(224, widthTag));
    }
}

// One row of the failure table. The expected standard output is the finished lines of the earlier
// generators followed by message, and the expected standard error is exactly reason.
struct FailureCase {
    const char* name;
    std::function<void(const fs::path&)> prepare;  // changes the fixtures
    // Indexes into finishedLines224 up to this count, so it must lie between 0 and 3: 0 when the
    // short generator fails, 3 when Monte Carlo does.
    int finishedBefore;                            // generators that finish first
    // In the table, 1 stands for a file that cannot be opened, 2 for a header value that cannot be
    // read, and 3 for a bad or missing entry after the header.
    int exitStatus;
    std::string message;
    // The default lets a row leave the member out when the console message is all the program
    // says. The member has the name of the function above, but the rows are written outside the
    // struct and so still call the function.
    std::string reason = "";                       // on standard error
};

// The lambda holds its own copy of the text, so a row may pass a temporary string. Of the name it
// holds only the pointer, which is why the rows pass literals.
std::function<void(const fs::path&)> withTemplate(const char* name, std::string text) {
    return [name, text](const fs::path& dir) { writeFile(dir / name, text); };
}

std::function<void(const fs::path&)> without(const char* name) {
    return [name](const fs::path& dir) { fs::remove(dir / name); };
}

// Both header lines in the order the program wants them. The rows that expect status 3 begin with
// it, so that the run gets past the header and fails at the entry under test.
const std::string header = "# Algorithm Name: a\n# Principal Submitter: b\n";
// Exactly the length the program demands of a Text value. The rows for 63 and 65 characters are
// made from it by dropping one character or adding one.
const std::string text64(64, 't');

TEST(KatTool, EachFailureEndsTheRunWithItsCodeAndMessage) {
    const std::string shortResult = resultName("ShortMsgKAT", 224, widthTag);
    // Limits are tested one step beyond: 2049 against 2048 bits, 34305 against 34304, and
    // 2147483648 against the largest int. In the NUL row the text is "abc", one NUL and the 60
    // characters left by substr(4), together 64, so the length is right and only the NUL can be
    // the reason for the refusal. The NUL is added as a counted string because a plain literal
    // would end there.
    const FailureCase cases[] = {
        {"short template missing", without("ShortMsgKAT.txt"), 0, 1, "Couldn't open <ShortMsgKAT.txt> for read\n",
         reason("ShortMsgKAT.txt", "No such file or directory")},
        {"long template missing", without("LongMsgKAT.txt"), 1, 1, "Couldn't open <LongMsgKAT.txt> for read\n",
         reason("LongMsgKAT.txt", "No such file or directory")},
        {"extremely-long template missing", without("ExtremelyLongMsgKAT.txt"), 2, 1,
         "Couldn't open <ExtremelyLongMsgKAT.txt> for read\n",
         reason("ExtremelyLongMsgKAT.txt", "No such file or directory")},
        {"template is a folder",
         [](const fs::path& dir) {
             // The copied template has to go first, since a folder cannot be created under a name
             // that a file already has.
             fs::remove(dir / "LongMsgKAT.txt");
             fs::create_directory(dir / "LongMsgKAT.txt");
         },
         1, 1, "Couldn't open <LongMsgKAT.txt> for read\n", reason("LongMsgKAT.txt", "Is a directory")},
        {"result name is a folder",
         [&](const fs::path& dir) { fs::create_directory(dir / shortResult); }, 0, 1,
         "Couldn't open <" + shortResult + "> for write\n", reason(shortResult, "Is a directory")},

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
         0, 2, "genShortMsg: Couldn't read Algorithm Name\n",
         reason("ShortMsgKAT.txt", "Algorithm Name value of 200 characters exceeds the limit of 127")},
        {"overlong submitter",
         withTemplate("MonteCarlo.txt", "# Algorithm Name: a\n# Principal Submitter:" + std::string(128, 's') + "\n"),
         3, 2, "genMonteCarlo: Couldn't read Principal Submitter\n",
         reason("MonteCarlo.txt", "Principal Submitter value of 128 characters exceeds the limit of 127")},

        {"short: no message", withTemplate("ShortMsgKAT.txt", header + "Len = 0\nLen = 8\n"), 0, 3,
         "ERROR: unable to read 'Msg' from <ShortMsgKAT.txt>\n"},
        {"long: no message", withTemplate("LongMsgKAT.txt", header + "Len = 8\nMD = 00\n"), 1, 3,
         "ERROR: unable to read 'Msg' from <LongMsgKAT.txt>\n"},
        {"short: length no number", withTemplate("ShortMsgKAT.txt", header + "Len = x\nMsg = 00\n"), 0, 3,
         "ERROR: unable to read 'Len' from <ShortMsgKAT.txt>\n",
         reason("ShortMsgKAT.txt", "Len = has no number from -2147483648 to 2147483647")},
        {"long: length too long", withTemplate("LongMsgKAT.txt", header + "Len = 34305\nMsg = 00\n"), 1, 3,
         "ERROR: unable to read 'Len' from <LongMsgKAT.txt>\n",
         reason("LongMsgKAT.txt", "Len = 34305 exceeds the limit of 34304 bits")},
        {"short: length too long", withTemplate("ShortMsgKAT.txt", header + "Len = 2049\nMsg = 00\n"), 0, 3,
         "ERROR: unable to read 'Len' from <ShortMsgKAT.txt>\n",
         reason("ShortMsgKAT.txt", "Len = 2049 exceeds the limit of 2048 bits")},
        {"short: negative length", withTemplate("ShortMsgKAT.txt", header + "Len = -8\nMsg = 00\n"), 0, 3,
         "ERROR: unable to read 'Len' from <ShortMsgKAT.txt>\n", reason("ShortMsgKAT.txt", "Len = -8 is negative")},
        {"no repeat", withTemplate("ExtremelyLongMsgKAT.txt", header + "Text = " + text64 + "\n"), 2, 3,
         "ERROR: unable to read 'Repeat' from <ExtremelyLongMsgKAT.txt>\n"},
        {"repeat no number", withTemplate("ExtremelyLongMsgKAT.txt", header + "Repeat = many\nText = " + text64 + "\n"),
         2, 3, "ERROR: unable to read 'Repeat' from <ExtremelyLongMsgKAT.txt>\n",
         reason("ExtremelyLongMsgKAT.txt", "Repeat = has no number from -2147483648 to 2147483647")},
        {"repeat beyond int",
         withTemplate("ExtremelyLongMsgKAT.txt", header + "Repeat = 2147483648\nText = " + text64 + "\n"), 2, 3,
         "ERROR: unable to read 'Repeat' from <ExtremelyLongMsgKAT.txt>\n",
         reason("ExtremelyLongMsgKAT.txt", "Repeat = has no number from -2147483648 to 2147483647")},
        {"no text", withTemplate("ExtremelyLongMsgKAT.txt", header + "Repeat = 1\n"), 2, 3,
         "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n"},
        {"text before repeat",
         withTemplate("ExtremelyLongMsgKAT.txt", header + "Text = " + text64 + "\nRepeat = 1\n"), 2, 3,
         "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n"},
        {"text of 63", withTemplate("ExtremelyLongMsgKAT.txt", header + "Repeat = 1\nText = " + text64.substr(1) + "\n"),
         2, 3, "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n",
         reason("ExtremelyLongMsgKAT.txt", "Text of 63 characters, not 64")},
        {"text of 65", withTemplate("ExtremelyLongMsgKAT.txt", header + "Repeat = 1\nText = " + text64 + "u\n"), 2, 3,
         "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n",
         reason("ExtremelyLongMsgKAT.txt", "Text of 65 characters, not 64")},
        {"text holding a NUL",
         withTemplate("ExtremelyLongMsgKAT.txt",
                      header + "Repeat = 1\nText = abc" + std::string(1, '\0') + text64.substr(4) + "\n"),
         2, 3, "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n",
         reason("ExtremelyLongMsgKAT.txt", "Text holds a NUL byte")},
        {"no seed", withTemplate("MonteCarlo.txt", header + "Sed = 00\n"), 3, 3,
         "ERROR: unable to read 'Seed' from <MonteCarlo.txt>\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copyFixtures(dir.path());
        // Has to follow copyFixtures, because the changes are made to the copies.
        c.prepare(dir.path());
        const ProgramRun run = runProgram(katTool, dir.path());
        std::string expected;
        // With finishedBefore at 2, expected becomes the short and the long line; the row's
        // message is added in the comparison below.
        for (int i = 0; i < c.finishedBefore; ++i) {
            expected += finishedLines224[i];
        }
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(run.out, expected + c.message);
        EXPECT_EQ(run.err, c.reason);
        // A failure must end the run and not just the 224-bit part: if the program went on to the
        // next digest size, this file would be the first to appear.
        EXPECT_FALSE(fs::exists(dir / resultName("ShortMsgKAT", 256, widthTag)));
    }
}

// A header value is everything after the colon, its usual blank included:
// 127 characters of it are copied, 128 are refused (as in the failure table).
TEST(KatTool, AHeaderValueOf127CharactersIsCopied) {
    std::string name(127, 'n');
    // The blank counts towards the limit, so the value is one blank and 126 letters. Writing it
    // over the first letter keeps the total at 127.
    name[0] = ' ';
    ScratchDir dir;
    copyFixtures(dir.path());
    // Ends the run right after the short generator, the only one this test needs.
    fs::remove(dir / "LongMsgKAT.txt");
    writeFile(dir / "ShortMsgKAT.txt", "# Algorithm Name:" + name + "\n# Principal Submitter: b\nLen = 0\nMsg = 00\n");
    const ProgramRun run = runProgram(katTool, dir.path());
    EXPECT_EQ(run.out, std::string(finishedLines224[0]) + "Couldn't open <LongMsgKAT.txt> for read\n");
    const std::string result = readFile(dir / resultName("ShortMsgKAT", 224, widthTag));
    // The line ends on both sides make the search match a whole line, so a value cut short or
    // lengthened would not be found.
    EXPECT_NE(result.find("\n# Algorithm Name:" + name + "\n"), std::string::npos) << result;
}

// A result file that cannot be written whole never replaces the one
// before: the temporary is removed, whether the write fails at once (the
// header) or when the file is closed (the vectors).
TEST(KatTool, AFailedWriteLeavesNoResultAndKeepsTheEarlierOne) {
    const std::string shortResult = resultName("ShortMsgKAT", 224, widthTag);
    struct Case {
        rlim_t fileSizeLimit;
        bool earlierResult;
    };
    // At 40 bytes the header no longer fits. At 200 the header passes and the vectors go beyond
    // the limit. The last row repeats this with a result file already in place.
    for (const Case c : {Case{40, false}, Case{200, false}, Case{200, true}}) {
        SCOPED_TRACE(std::to_string(c.fileSizeLimit) + (c.earlierResult ? " over an earlier result" : ""));
        ScratchDir dir;
        copyFixtures(dir.path());
        if (c.earlierResult) {
            writeFile(dir / shortResult, "earlier\n");
        }
        RunSettings settings;
        settings.fileSizeLimit = c.fileSizeLimit;
        const ProgramRun run = runProgram(katTool, dir.path(), settings);
        EXPECT_EQ(run.exitStatus, 1);
        // There is no finished line, because the first generator is the one that fails.
        EXPECT_EQ(run.out, "Couldn't write <" + shortResult + ">\n");
        EXPECT_EQ(run.err, reason(shortResult, "File too large"));
        // The comparison with this set is exact, so a temporary file left behind fails the test
        // even though its name is not mentioned.
        std::set<std::string> expected(std::begin(templateNames), std::end(templateNames));
        if (c.earlierResult) {
            expected.insert(shortResult);
            EXPECT_EQ(readFile(dir / shortResult), "earlier\n");
        }
        EXPECT_EQ(filesIn(dir.path()), expected);
    }
}

// A result name that links to a template is replaced by the result file;
// the template, reached through a symbolic or a hard link, stays whole.
TEST(KatTool, AResultNameLinkedToATemplateLeavesTheTemplateAlone) {
    ScratchDir dir;
    copyFixtures(dir.path());
    fs::remove(dir / "MonteCarlo.txt");
    const std::string shortName = resultName("ShortMsgKAT", 224, widthTag);
    const std::string longName = resultName("LongMsgKAT", 224, widthTag);
    // A relative link target is resolved from the folder of the link, so this leads to the copy in
    // the scratch folder and not to the original fixture.
    fs::create_symlink("ShortMsgKAT.txt", dir / shortName);
    // Both names now stand for one file. Writing into the result name in place would overwrite the
    // template, so the test passes only if the name is given a new file.
    fs::create_hard_link(dir / "LongMsgKAT.txt", dir / longName);

    const ProgramRun run = runProgram(katTool, dir.path());

    EXPECT_EQ(run.exitStatus, 1);
    for (const char* name : {"ShortMsgKAT.txt", "LongMsgKAT.txt"}) {
        // The yardstick is the original in the fixtures folder, which the run does not work in.
        EXPECT_EQ(readFile(dir / name), readFile(fixturesDir / name)) << name;
    }
    // Needed beside the content check, because reading through a link that was still there would
    // look the same as reading a regular file.
    EXPECT_FALSE(fs::is_symlink(dir / shortName));
    EXPECT_EQ(readFile(dir / shortName), expectedShortFile(224, widthTag));
    EXPECT_EQ(readFile(dir / longName), expectedLongFile(224, widthTag));
}

// Interrupted at different moments, the program leaves the templates,
// complete result files and any earlier file of an unfinished result as
// they were, and no temporary file; it ends by the signal itself. An
// extremely-long template that would take hours keeps it busy.
TEST(KatTool, AnInterruptedRunLeavesOnlyCompleteFiles) {
    const std::string shortName = resultName("ShortMsgKAT", 224, widthTag);
    const std::string longName = resultName("LongMsgKAT", 224, widthTag);
    const std::string extremelyLongName = resultName("ExtremelyLongMsgKAT", 224, widthTag);
    // One interruption: which signal is sent, at what moment, and what may be relied on
    // afterwards.
    struct Case {
        const char* name;
        int signal;
        std::string whenFileAppears;  // or after a delay
        int afterMilliseconds;
        bool earlierResult;           // an old extremely-long result file
        bool messagesFinished;        // the short and long generators have finished
    };
    // The temporary file of the extremely-long result appears only once the short and long
    // generators are done, so the first two rows can demand both of their files. With a mere delay
    // nobody knows how far the program has come, and those rows demand neither.
    const Case cases[] = {
        {"SIGTERM during the extremely-long vector", SIGTERM, extremelyLongName + ".tmp", 0, false, true},
        {"SIGINT during the extremely-long vector", SIGINT, extremelyLongName + ".tmp", 0, true, true},
        {"SIGTERM at once", SIGTERM, "", 0, true, false},
        {"SIGINT after 2 ms", SIGINT, "", 2, false, false},
        {"SIGTERM after 10 ms", SIGTERM, "", 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copyFixtures(dir.path());
        // The count is below the int limit of 2147483647, so the template is accepted; with 64
        // characters each time it makes 128,000,000,000 bytes to hash.
        writeFile(dir / "ExtremelyLongMsgKAT.txt", header + "Repeat = 2000000000\nText = " + text64 + "\n");
        if (c.earlierResult) {
            writeFile(dir / extremelyLongName, "earlier\n");
        }
        RunSettings settings;
        settings.signal = c.signal;
        settings.signalWhenFileAppears = c.whenFileAppears;
        settings.signalAfterMilliseconds = c.afterMilliseconds;
        const ProgramRun run = runProgram(katTool, dir.path(), settings);

        // The program must die by the signal; catching it, cleaning up and then exiting with a
        // status would not be enough.
        EXPECT_EQ(run.signal, c.signal);
        // This is an upper bound, not an exact list: a result may be missing when the signal came
        // early, but no name outside the set, such as a .tmp file, may remain.
        std::set<std::string> allowed(std::begin(templateNames), std::end(templateNames));
        allowed.insert({shortName, longName});
        if (c.earlierResult) {
            allowed.insert(extremelyLongName);
            EXPECT_EQ(readFile(dir / extremelyLongName), "earlier\n");
        }
        const std::set<std::string> present = filesIn(dir.path());
        for (const std::string& name : present) {
            EXPECT_TRUE(allowed.count(name) == 1) << "left behind: " << name;
        }
        if (c.messagesFinished) {
            // Each count is 0 or 1, so a sum of 2 means that both files are there.
            EXPECT_EQ(present.count(shortName) + present.count(longName), 2u);
        }
        // Applies to the timed rows too: a result may be absent, but if its name exists the
        // contents must be complete.
        if (present.count(shortName) == 1) {
            EXPECT_EQ(readFile(dir / shortName), expectedShortFile(224, widthTag));
        }
        if (present.count(longName) == 1) {
            EXPECT_EQ(readFile(dir / longName), expectedLongFile(224, widthTag));
        }
    }
}

// scripts/timed-run.sh shows and ends with the status of the program it
// timed, also when the program fails or does not exist.
TEST(TimedRun, EndsWithTheProgramsStatus) {
    const char* source = std::getenv("CURVEHASH_SOURCE_DIR");
    if (source == nullptr) {
        GTEST_SKIP() << "CURVEHASH_SOURCE_DIR not set";
    }
    const fs::path script = fs::path(source) / "scripts" / "timed-run.sh";
    ScratchDir dir;  // no templates: the program ends with 1
    struct Case {
        fs::path program;
        int status;
    };
    // 127 is the status a shell gives for a command it cannot find.
    for (const Case& c : {Case{katTool, 1}, Case{dir / "no-such-program", 127}}) {
        SCOPED_TRACE(c.program);
        // Only the row with the real program is left out under emulation; the row with the missing
        // one still runs.
        if (curvehash::test::programsRunEmulated && c.program == katTool) {
            // The script starts the program itself, which needs the host's
            // own architecture.
            std::printf("[  SKIPPED ] timed-run.sh on the emulated kattool\n");
            continue;
        }
        // The single quotes keep paths with blanks together as one argument each. The error stream
        // is dropped, as only the text on standard output is examined.
        const std::string command =
            "bash '" + script.string() + "' '" + c.program.string() + "' '" + dir.path().string() + "' 2>/dev/null";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        // The output is read before pclose, since closing the pipe while the script still writes
        // could end it by SIGPIPE and hide the status under test.
        const std::string out = restOf(pipe);
        const int status = pclose(pipe);
        // pclose returns a wait status, from which WEXITSTATUS is meaningful only if the shell
        // ended normally, hence the assertion ahead of it.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        // The line end after the number matters: without it, an expected status of 1 would also be
        // found in "exit status 127".
        EXPECT_NE(out.find(" s  exit status " + std::to_string(c.status) + "\n"), std::string::npos) << out;
    }
}

#ifdef KATTOOL32_PATH
// Apart from their first line, which names the file, kattool32 writes the
// same result files as kattool64.
TEST(KatTool, BothWidthsWriteTheSameFiles) {
    // Each program gets its own folder, so that neither can find files of the other.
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
        // The tags are spelled out here instead of using widthTag, because the test needs the
        // names of both widths at once.
        const std::string name64 = resultName(stem, 224, "64.");
        const std::string name32 = resultName(stem, 224, "32.");
        const std::string text64 = readFile(dir64 / name64);
        const std::string text32 = readFile(dir32 / name32);
        // Without a line end, find would return npos and the substr below would throw, so an empty
        // file has to stop the test here.
        ASSERT_FALSE(text64.empty());
        EXPECT_EQ(text32.substr(0, text32.find('\n')), "# " + name32);
        // The comparison starts at the first line end and runs to the end of the file, which
        // leaves out just the line with the file name.
        EXPECT_EQ(text32.substr(text32.find('\n')), text64.substr(text64.find('\n')));
    }
}
#endif

}  // namespace
}  // namespace kat::test
