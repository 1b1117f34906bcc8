// --check: lists written by the program itself and by hand, the outcome of
// good, tampered, missing and malformed entries under each option, and
// which lines count as improperly formatted.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>

#include "sum_fixture.h"

namespace curvehashsum::test {
namespace {

// One list and the options it is checked under, and what the run must give.
struct ListOutcome {
    // Shown by SCOPED_TRACE when an expectation fails, to tell which case of the table it was.
    const char* what;
    std::string list;
    std::vector<std::string> options;
    int exitStatus;
    // Both streams are compared as complete text, so an additional line or a changed order fails
    // the case too.
    std::string out;
    std::string err;
};

class CheckModeTest : public SumTest {
protected:
    // Each case's list, written as "list", checked with its options and
    // `moreOptions`.
    void expectOutcomes(std::span<const ListOutcome> cases, const std::vector<std::string>& moreOptions) const {
        // Each case overwrites "list" but shares the other files of the test, so a table can reuse
        // the same entries under different options.
        for (const ListOutcome& c : cases) {
            SCOPED_TRACE(c.what);
            writeFile("list", c.list);
            std::vector<std::string> arguments = c.options;
            arguments.insert(arguments.end(), moreOptions.begin(), moreOptions.end());
            // The list is named relative to the working directory, which is why the expected
            // messages call it just "list".
            arguments.insert(arguments.end(), {"-c", "list"});
            const RunResult result = run(arguments);
            EXPECT_EQ(result.exitStatus, c.exitStatus);
            EXPECT_EQ(result.out, c.out);
            EXPECT_EQ(result.err, c.err);
        }
    }
};

// The system's wording for an absent file differs between platforms, so it is asked for here and
// not spelled out in the expected output.
const std::string missingReason = std::strerror(ENOENT);

// Line ends CRLF, and an empty line after each entry.
std::string withCrlfAndEmptyLines(std::string_view list) {
    std::string result;
    // "a\nb\n" becomes "\na\r\n\r\nb\r\n\r\n": the result opens with a bare empty line, and each
    // entry is followed by an empty line that holds only a carriage return. Names that contain
    // line breaks are not torn apart, because the listing writes them escaped.
    for (char c : list) result += c == '\n' ? std::string("\r\n\r\n") : std::string(1, c);
    return "\n" + result;
}

TEST_F(CheckModeTest, ListsWrittenByTheProgramCheckOutInEveryFormAtEveryLength) {
    // A name with a backslash, newline or carriage return is shown with a leading backslash and
    // its special characters escaped, so one entry stays on one line. The last name contains ") =
    // ", the separator of the tagged form, so a parser that split at its first occurrence would
    // look for a file called "paren".
    const struct {
        std::string name;
        std::string shown;  // as the result line writes it
    } files[] = {
        {"plain", "plain"},
        {"with space", "with space"},
        {"back\\slash", "\\back\\\\slash"},
        {"new\nline", "\\new\\nline"},
        {"carriage\rreturn", "\\carriage\\rreturn"},
        {"paren) = x", "paren) = x"},
    };
    std::vector<std::string> names;
    std::string expected;
    for (const auto& f : files) {
        // The content includes the name, so each file has its own digest and an entry matched to
        // the wrong file would fail.
        writeFile(f.name, "content of " + f.name);
        names.push_back(f.name);
        expected += f.shown + ": OK\n";
    }
    // Four lengths in three forms give twelve listings, each of them checked twice.
    for (const char* bits : {"224", "256", "384", "512"}) {
        for (const char* form : {"", "--tag", "--binary"}) {
            SCOPED_TRACE(std::string(bits) + " " + form);
            std::vector<std::string> arguments = {"-a", bits};
            // The default form adds no argument at all, since an empty string would reach the
            // program as an argument of its own.
            if (*form != '\0') arguments.push_back(form);
            arguments.insert(arguments.end(), names.begin(), names.end());
            const RunResult listing = run(arguments);
            // Without a good listing the checks below would have nothing meaningful to read, so
            // the test stops here.
            ASSERT_EQ(listing.exitStatus, 0);

            // The length comes from the lines themselves; the list arrives on standard input.
            RunResult check = run({"-c"}, listing.out);
            EXPECT_EQ(check.exitStatus, 0);
            EXPECT_EQ(check.out, expected);
            EXPECT_EQ(check.err, "");

            // The same list as a DOS editor would save it, with empty lines:
            // none of them is improperly formatted.
            check = run({"-c", "--strict", "-w"}, withCrlfAndEmptyLines(listing.out));
            // --strict would turn an improper line into a failing status and -w would report it on
            // standard error, so status 0 together with an empty error stream shows that every
            // line was accepted.
            EXPECT_EQ(check.exitStatus, 0);
            EXPECT_EQ(check.out, expected);
            EXPECT_EQ(check.err, "");
        }
    }
}

TEST_F(CheckModeTest, AcceptsAHandWrittenListOfPublishedDigests) {
    writeFile("empty", "");
    writeFile("abc", "abc");
    // No -a is given, so each line supplies its own length: 56 digits mean 224 bits and 64 mean
    // 256, while the tagged lines name theirs. The list also mixes capitals, leading blanks, the
    // `*` marker and a comment line.
    writeFile("list",
              "# published digests, in capitals\n"
              "C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4  empty\n"
              "  AC160817C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4 *empty\n"
              "CURVEHASH-224 (abc) = 1E77CBA613E3FFC0559FBD9F05656CB194EFADA12E4E6838C4E8EC72\n"
              "CURVEHASH-384 (abc) = 1DFE0173491DA4EB9DD6D07AD232BC8A53C4E3950A230AC99E4F8FD8292BE92194B1"
              "3942B8DAE3E279D6B7255D6BC623\n");
    const RunResult result = run({"--check", "list"});
    EXPECT_EQ(result.exitStatus, 0);
    // The comment line yields no result line, and the `*` is not shown as part of the name.
    EXPECT_EQ(result.out, "empty: OK\nempty: OK\nabc: OK\nabc: OK\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(CheckModeTest, OutcomesAndExitStatusUnderEachOption) {
    writeFile("good", "good");
    writeFile("tampered", "before");
    const std::string goodLine = libraryHex(256, "good") + "  good\n";
    const std::string tamperedLine = libraryHex(256, "before") + "  tampered\n";
    // The list line holds the digest of "before" while the file now holds "after", so this entry
    // can be read but does not match.
    writeFile("tampered", "after");
    // No file of this name is written. The digest is well formed, so the entry gets past the
    // parser and fails only when the file is opened.
    const std::string missingLine = libraryHex(256, "") + "  missing\n";
    const std::string badLine = "not a checksum line\n";

    const std::string missingError = "curvehashsum: missing: " + missingReason + "\n";
    const std::string badWarning = "curvehashsum: WARNING: 1 line is improperly formatted\n";
    const std::string unreadWarning = "curvehashsum: WARNING: 1 listed file could not be read\n";
    const std::string mismatchWarning = "curvehashsum: WARNING: 1 computed checksum did NOT match\n";
    // The bad line stands third, which is the number that -w has to report. Results follow the
    // order of the list, and the summary warnings come after them in a fixed order: format,
    // unreadable files, mismatches.
    const std::string everyKind = goodLine + tamperedLine + badLine + missingLine;

    // --quiet drops only the OK lines. --status also silences the failures and the summary
    // warnings, yet the message about the missing file still appears. A bad line alone changes the
    // exit status only under --strict, even when --status hides the warning. The last two cases
    // pin the plural wording of the warnings.
    const ListOutcome cases[] = {
        {"all good", goodLine + goodLine, {}, 0, "good: OK\ngood: OK\n", ""},
        {"all good, quiet", goodLine, {"--quiet"}, 0, "", ""},
        {"all good, status", goodLine, {"--status"}, 0, "", ""},
        {"every kind of entry", everyKind, {}, 1,
         "good: OK\ntampered: FAILED\nmissing: FAILED open or read\n",
         missingError + badWarning + unreadWarning + mismatchWarning},
        {"every kind, quiet", everyKind, {"--quiet"}, 1,
         "tampered: FAILED\nmissing: FAILED open or read\n",
         missingError + badWarning + unreadWarning + mismatchWarning},
        {"every kind, status", everyKind, {"--status"}, 1, "", missingError},
        {"every kind, warn", everyKind, {"-w"}, 1,
         "good: OK\ntampered: FAILED\nmissing: FAILED open or read\n",
         "curvehashsum: list: 3: improperly formatted checksum line\n" + missingError + badWarning +
             unreadWarning + mismatchWarning},
        {"tampered, status", tamperedLine, {"--status"}, 1, "", ""},
        {"missing", missingLine, {}, 1, "missing: FAILED open or read\n", missingError + unreadWarning},
        {"bad line", goodLine + badLine, {}, 0, "good: OK\n", badWarning},
        {"bad line, strict", goodLine + badLine, {"--strict"}, 1, "good: OK\n", badWarning},
        {"bad line, status", goodLine + badLine, {"--status"}, 0, "", ""},
        {"bad line, status, strict", goodLine + badLine, {"--status", "--strict"}, 1, "", ""},
        {"two mismatches", tamperedLine + tamperedLine, {"--quiet"}, 1,
         "tampered: FAILED\ntampered: FAILED\n",
         "curvehashsum: WARNING: 2 computed checksums did NOT match\n"},
        {"two bad lines", goodLine + badLine + badLine, {}, 0, "good: OK\n",
         "curvehashsum: WARNING: 2 lines are improperly formatted\n"},
    };
    expectOutcomes(cases, {});
}

TEST_F(CheckModeTest, FlagsImproperlyFormattedLinesOnly) {
    writeFile("f", "f");
    const std::string hex224 = libraryHex(224, "f");
    const std::string hex256 = libraryHex(256, "f");
    // Only one character is replaced, so the line keeps its 64 characters and can be refused only
    // for the letter that is no hex digit.
    std::string notHex = hex256;
    notHex[0] = 'g';
    // The table sets close neighbours against each other. A line of blanks is improper while an
    // empty one, or one with just a carriage return, is skipped. Blanks before the digits or
    // before `#` are accepted, but a single blank or a tab between digits and name is not. The
    // same 224-bit lines are improper under -a 256 and fine under -a 224.
    const struct {
        std::string line;
        bool improper;
        int askedBits = 0;  // the -a value, 0 for none
    } cases[] = {
        {"   ", true},
        {"\t\r", true},
        {"garbage", true},
        {hex256.substr(0, 62) + "  f", true},          // too few digits
        {hex256 + "0  f", true},                       // too many
        {notHex + "  f", true},                        // not a hex digit
        {hex256 + " xf", true},                        // one blank only
        {hex256 + "\tf", true},
        {hex256 + "  ", true},                         // no name
        {"\\" + hex256 + "  a\\tb", true},           // unknown escape
        {"\\" + hex256 + "  ab\\", true},            // lone backslash at the end
        {"CURVEHASH-100 (f) = " + hex256, true},
        {"CURVEHASH-224 (f) = " + hex256, true},       // length and digits disagree
        {"CURVEHASH-256 (f) " + hex256, true},
        {"CURVEHASH-256 () = " + hex256, true},
        {"CURVEHASH256 (f) = " + hex256, true},
        {hex224 + "  f", true, 256},                   // not the length asked for
        {"CURVEHASH-224 (f) = " + hex224, true, 256},
        {"", false},
        {"\r", false},
        {"# a comment", false},
        {hex256 + "  f\r", false},                  // a CRLF line end
        {"  # an indented comment", false},
        {"\t" + hex224 + "  f", false},
        {hex224 + "  f", false, 224},
        {"CURVEHASH-224 (f) = " + hex224, false, 224},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A first line that is fine in any case, so that the list is usable.
        const std::string firstLine = libraryHex(c.askedBits != 0 ? c.askedBits : 256, "f") + "  f\n";
        writeFile("list", firstLine + c.line + "\n");
        std::vector<std::string> arguments = {"-w", "-c", "list"};
        // Here -a follows the list's name, so the program must accept options after operands.
        if (c.askedBits != 0) arguments.insert(arguments.end(), {"-a", std::to_string(c.askedBits)});
        const RunResult result = run(arguments);
        // Improper lines leave the status at 0 because --strict is not given and the first line
        // verifies.
        EXPECT_EQ(result.exitStatus, 0);
        if (c.improper) {
            EXPECT_EQ(result.err,
                      "curvehashsum: list: 2: improperly formatted checksum line\n"
                      "curvehashsum: WARNING: 1 line is improperly formatted\n");
        } else {
            // Silence also shows that the name was read correctly: if the carriage return of "f\r"
            // stayed in the name, the program would complain about a missing file.
            EXPECT_EQ(result.err, "");
        }
    }
}

TEST_F(CheckModeTest, ListsThatCannotBeUsedFailButTheOthersAreStillChecked) {
    writeFile("good", "good");
    writeFile("list", libraryHex(256, "good") + "  good\n");
    // This file can be read but has no usable line, which is a different failure from the list
    // that does not exist.
    writeFile("nonsense", "no checksums\nin here\n");
    // The unusable list comes first where there are two, so "good: OK" proves that the program
    // went on to the next one. --status does not silence the complaint about a list without
    // checksum lines, and a list from standard input is named as such. Reading "." fails because
    // it is a directory.
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        std::string out;
        std::string err;
    } cases[] = {
        {{"-c", "nolist", "list"}, "", "good: OK\n", "curvehashsum: nolist: " + missingReason + "\n"},
        {{"-c", "nonsense", "list"}, "", "good: OK\n",
         "curvehashsum: nonsense: no properly formatted checksum lines found\n"},
        {{"-c", "--status", "nonsense"}, "", "",
         "curvehashsum: nonsense: no properly formatted checksum lines found\n"},
        {{"-c"}, "# only a comment\n", "",
         "curvehashsum: standard input: no properly formatted checksum lines found\n"},
        {{"-c", "."}, "", "", "curvehashsum: .: " + std::string(std::strerror(EISDIR)) + "\n"},
    };
    for (const auto& c : cases) {
        // These cases have no name of their own, so the arguments identify them in a failure
        // message.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const RunResult result = run(c.arguments, c.input);
        // One unusable list is enough for status 1, even when the entries of the other list all
        // match.
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(CheckModeTest, IgnoreMissingSkipsAbsentFilesButNotOtherFailures) {
    writeFile("good", "good");
    writeFile("tampered", "before");
    const std::string tamperedLine = libraryHex(256, "before") + "  tampered\n";
    writeFile("tampered", "after");
    // The folder exists but cannot be read as a file, so --ignore-missing must not excuse it.
    std::filesystem::create_directory(workDir / "folder");
    const std::string goodLine = libraryHex(256, "good") + "  good\n";
    const std::string missingLine = libraryHex(256, "") + "  missing\n";
    const std::string folderLine = libraryHex(256, "") + "  folder\n";
    // Only matching files count as verified: with one missing and one tampered entry the message
    // still appears, after the mismatch warning. Under --status it is suppressed, but the exit
    // status stays 1.
    const std::string noneVerified = "curvehashsum: list: no file was verified\n";
    const std::string mismatchWarning = "curvehashsum: WARNING: 1 computed checksum did NOT match\n";

    // In the first case the two missing entries leave no trace in either stream or in the status,
    // because one good file was verified between them.
    const ListOutcome cases[] = {
        {"missing and good", missingLine + goodLine + missingLine, {}, 0, "good: OK\n", ""},
        {"only missing", missingLine, {}, 1, "", noneVerified},
        {"only missing, status", missingLine, {"--status"}, 1, "", ""},
        {"missing and tampered", missingLine + tamperedLine, {}, 1, "tampered: FAILED\n",
         mismatchWarning + noneVerified},
        {"a folder is no missing file", goodLine + folderLine, {}, 1,
         "good: OK\nfolder: FAILED open or read\n",
         "curvehashsum: folder: " + std::string(std::strerror(EISDIR)) +
             "\ncurvehashsum: WARNING: 1 listed file could not be read\n"},
    };
    expectOutcomes(cases, {"--ignore-missing"});
}

}  // namespace
}  // namespace curvehashsum::test
