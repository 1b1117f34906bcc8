// The command line: usage errors, --help and --version, and the freedoms of
// the option syntax (order, abbreviation, grouping, "--").
#include "sum_fixture.h"

namespace curvehashsum::test {
namespace {

using CommandLineTest = SumTest;

// The table gives only the middle of standard error; the loop adds the program name in front and
// the hint behind. Names such as "list" and "f" are not created in the work directory, so these
// runs also require the complaint about the options to win over a report of a missing file.
TEST_F(CommandLineTest, UsageErrorsExitWithTwoAndAHint) {
    const struct {
        std::vector<std::string> arguments;
        std::string complaint;
    } cases[] = {
        {{"-a", "100"}, "invalid digest length: '100' (choose 224, 256, 384 or 512)"},
        {{"--bits=25x"}, "invalid digest length: '25x' (choose 224, 256, 384 or 512)"},
        {{"-a", ""}, "invalid digest length: '' (choose 224, 256, 384 or 512)"},
        {{"-a"}, "option requires an argument -- 'a'"},
        {{"--bits"}, "option '--bits' requires an argument"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-cx", "list"}, "invalid option -- 'x'"},
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
        {{"--st"}, "option '--st' is ambiguous; possibilities: '--status' '--strict'"},
        {{"--check=yes"}, "option '--check' doesn't allow an argument"},
        {{"--quiet"}, "the --quiet option is meaningful only when verifying checksums"},
        {{"--status", "f"}, "the --status option is meaningful only when verifying checksums"},
        {{"--strict"}, "the --strict option is meaningful only when verifying checksums"},
        {{"-w"}, "the --warn option is meaningful only when verifying checksums"},
        {{"-c", "--tag"}, "the --tag option is meaningless when verifying checksums"},
        {{"-c", "-b"}, "the --binary and --text options are meaningless when verifying checksums"},
        {{"--check", "--text"}, "the --binary and --text options are meaningless when verifying checksums"},
        {{"-cz"}, "the --zero option is not supported when verifying checksums"},
        {{"--ignore-missing"}, "the --ignore-missing option is meaningful only when verifying checksums"},
        {{"--threads", "0"}, "invalid number of threads: '0' (choose 1 to 4096)"},
        {{"--threads=4097"}, "invalid number of threads: '4097' (choose 1 to 4096)"},
        {{"--threads", "two"}, "invalid number of threads: 'two' (choose 1 to 4096)"},
        {{"--num-threads=-1"}, "invalid number of threads: '-1' (choose 1 to 4096)"},
        {{"--num-threads", "3x"}, "invalid number of threads: '3x' (choose 1 to 4096)"},
        {{"--threads"}, "option '--threads' requires an argument"},
        {{"--t"}, "option '--t' is ambiguous; possibilities: '--tag' '--text' '--threads'"},
    };
    for (const auto& c : cases) {
        // The trace names the arguments of the failing case, since the line number is the same for
        // the whole table.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.out, "");
        // The whole of standard error is compared, so a second complaint or a changed hint fails
        // the case.
        EXPECT_EQ(result.err, "curvehashsum: " + c.complaint +
                                  "\nTry 'curvehashsum --help' for more information.\n");
    }
}

// A field path the environment asks for and cannot have is refused like a
// usage error, before any file is read; --help still works.
TEST_F(CommandLineTest, AnUnknownFieldPathIsAUsageError) {
    // start() copies the environment of this process for the child, so setting the variable here
    // is enough for both runs to see it.
    setenv("CURVEHASH_FIELD_PATH", "clmul1024", 1);
    // The file does not exist. Had it been opened first, the run would report the file and end
    // with status 1, as for other missing files, instead of 2.
    const RunResult refused = run({"-a", "224", "no-such-file"});
    const RunResult help = run({"--help"});
    // Unset before the checks, so that later tests in this process do not hand the refused value
    // to their own runs.
    unsetenv("CURVEHASH_FIELD_PATH");
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(refused.err.starts_with("curvehashsum: CURVEHASH_FIELD_PATH=clmul1024: unknown field path"))
        << refused.err;
    EXPECT_EQ(help.exitStatus, 0);
}

TEST_F(CommandLineTest, HelpAndVersionGoToStandardOutput) {
    // The name has no file behind it; status 0 and an empty standard error show that --help does
    // not try to open it.
    RunResult result = run({"--help", "ignored-file"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.out.starts_with("Usage: curvehashsum [OPTION]... [FILE]...\n")) << result.out;
    EXPECT_EQ(result.err, "");

    // A shortened --version. Only the start of the output is compared, so a new version number
    // does not break the test.
    result = run({"--vers"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.out.starts_with("curvehashsum ")) << result.out;
    EXPECT_EQ(result.err, "");
}

// Shortened names work as long as they are unique: "--ta" and "--th" are accepted here, while
// "--t" is refused as ambiguous in the usage errors above. In "-bza224" the letters b and z stand
// alone and a takes the rest, "224", as its value, which gives the " *" before the name and the
// NUL at the end.
TEST_F(CommandLineTest, OptionsMayFollowNamesBeShortenedAndGrouped) {
    writeFile("abc", "abc");
    // Without a preceding "--" this name would be read as the length option; the content "dash"
    // shows that the file was hashed.
    writeFile("-a", "dash");
    writeFile("list", libraryHex(224, "abc") + "  abc\n" + "garbage\n");
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    } cases[] = {
        {{"abc", "--bit=224"}, libraryHex(224, "abc") + "  abc\n", ""},
        {{"--th=2", "abc", "--num=3"}, libraryHex(256, "abc") + "  abc\n", ""},
        {{"-bza224", "abc"}, libraryHex(224, "abc") + " *abc" + std::string(1, '\0'), ""},
        {{"--ta", "abc"}, "CURVEHASH-256 (abc) = " + libraryHex(256, "abc") + "\n", ""},
        {{"--", "-a"}, libraryHex(256, "dash") + "  -a\n", ""},
        {{"-ca224", "list"}, "abc: OK\n", "curvehashsum: WARNING: 1 line is improperly formatted\n"},
        {{"list", "-wc"}, "abc: OK\n",
         "curvehashsum: list: 2: improperly formatted checksum line\n"
         "curvehashsum: WARNING: 1 line is improperly formatted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const RunResult result = run(c.arguments);
        // This holds for the two checking cases as well: a malformed line beside a matching one
        // brings a warning but leaves the status at 0.
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

}  // namespace
}  // namespace curvehashsum::test
