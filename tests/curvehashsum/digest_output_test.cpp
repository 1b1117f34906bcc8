// Digest lines: published digests, agreement with the library on files that
// span several read chunks, standard input, unreadable files, name escaping
// and the tag form.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sum_fixture.h"

namespace curvehashsum::test {
namespace {

using DigestOutputTest = SumTest;

// The constants are in capitals while the program prints small letters, so the tests pass them
// through lowercase() before comparing.
constexpr std::string_view emptyDigest224 = "C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4";
// The last 56 of these 64 digits equal emptyDigest224; the two constants differ only by the
// leading AC160817.
constexpr std::string_view emptyDigest256 =
    "AC160817C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4";
constexpr std::string_view abcDigest224 = "1E77CBA613E3FFC0559FBD9F05656CB194EFADA12E4E6838C4E8EC72";
constexpr std::string_view abcDigest384 =
    "1DFE0173491DA4EB9DD6D07AD232BC8A53C4E3950A230AC99E4F8FD8292BE92194B13942B8DAE3E279D6B7255D6BC623";
// The two literals join into one string of 96 + 32 = 128 digits, four bits each.
constexpr std::string_view emptyDigest512 =
    "757AB7847F7A720FA639B6E8CBA29EB135C2A9586DC8BC8B99CD5444AA69113D5112147ED12C1E7BB8C9FDEDFC0BA560"
    "312C6E15E40B901A53881F3CDCFE4156";

// The expected digests are fixed text and do not come from libraryHex(), so an error in the
// library's own result shows up here instead of being repeated on both sides. The empty argument
// list stands for the default length, 256.
TEST_F(DigestOutputTest, PublishedDigestsWithEveryWayOfGivingTheLength) {
    const struct {
        std::vector<std::string> lengthArguments;
        std::string_view message;
        std::string_view published;
    } cases[] = {
        {{"-a", "224"}, "", emptyDigest224},
        {{}, "", emptyDigest256},
        {{"--bits=224"}, "abc", abcDigest224},
        {{"-a384"}, "abc", abcDigest384},
        {{"--bits", "512"}, "", emptyDigest512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lengthArguments) + " \"" + std::string(c.message) + "\"");
        writeFile("message", c.message);
        // A copy, because the table is const and the file name has to follow the length options.
        auto arguments = c.lengthArguments;
        arguments.push_back("message");
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, lowercase(c.published) + "  message\n");
        EXPECT_EQ(result.err, "");
    }
}

// Each length is one run over nine files, ten at 224 bits. The output is compared as a whole, so
// the lines must also come in the order of the arguments.
TEST_F(DigestOutputTest, AgreesWithTheLibraryAtEveryLengthAndAcrossReadChunks) {
    // Sizes around the 16-, 24- and 32-byte blocks, and one file of two full
    // 64 KiB reads and a short one (at 224 bits only, the quickest length).
    const std::size_t blockSizes[] = {1, 15, 16, 17, 24, 31, 32, 33, 100};
    for (const int bits : {224, 256, 384, 512}) {
        SCOPED_TRACE(bits);
        std::vector<std::string> arguments = {"-a", std::to_string(bits)};
        std::string expected;
        // Starting again at 1 for each length gives the same files every time; the small ones use
        // seeds 1 to 9 and the large one 10.
        unsigned seed = 1;
        for (const std::size_t size : blockSizes) {
            const std::string name = "file" + std::to_string(size);
            const std::string content = pseudoRandomBytes(size, seed++);
            writeFile(name, content);
            arguments.push_back(name);
            expected += libraryHex(bits, content) + "  " + name + "\n";
        }
        if (bits == 224) {
            // 131089 bytes: two reads of 65536 and a last one of 17, so the digest has to carry
            // over from one chunk to the next.
            const std::string content = pseudoRandomBytes(2 * 65536 + 17, seed);
            writeFile("large", content);
            arguments.push_back("large");
            expected += libraryHex(bits, content) + "  large\n";
        }
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.err, "");
    }
}

// The second argument of run() becomes the program's standard input. The last case mixes a named
// file with "-" and expects their lines in argument order, with "-" printed as the name.
TEST_F(DigestOutputTest, ReadsStandardInputWithoutNamesAndForDash) {
    writeFile("abc", "abc");
    const std::string input = "from standard input";
    const struct {
        std::vector<std::string> arguments;
        std::string expected;
    } cases[] = {
        {{}, libraryHex(256, input) + "  -\n"},
        {{"-a", "224", "-"}, libraryHex(224, input) + "  -\n"},
        {{"-a", "224", "abc", "-"}, lowercase(abcDigest224) + "  abc\n" + libraryHex(224, input) + "  -\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const RunResult result = run(c.arguments, input);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, c.expected);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(DigestOutputTest, UnreadableFilesAreReportedAndTheOthersStillHashed) {
    writeFile("first", "abc");
    writeFile("last", "");
    // A directory can be opened for reading, but reading from it fails with EISDIR, so this is a
    // different failure from the missing file.
    std::filesystem::create_directory(workDir / "folder");
    const RunResult result = run({"-a", "224", "first", "missing", "folder", "last"});
    // Status 1 stands for a file that could not be hashed, as against 2 for a usage error.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, lowercase(abcDigest224) + "  first\n" + lowercase(emptyDigest224) + "  last\n");
    // The reasons come from strerror(), so the test follows the wording of the C library it runs
    // with.
    EXPECT_EQ(result.err, "curvehashsum: missing: " + std::string(std::strerror(ENOENT)) +
                              "\ncurvehashsum: folder: " + std::strerror(EISDIR) + "\n");
}

// A backslash, newline or carriage return in the name is written as two characters, and the line
// then starts with a backslash, ahead of the digest or the tag. The name made of "both", a
// backslash and a newline has 6 characters and is written with 8. Spaces and tabs stay as they are
// and do not mark the line.
TEST_F(DigestOutputTest, EscapesBackslashAndNewlineInNamesInBothForms) {
    const struct {
        std::string name;
        std::string lineStart;  // "\" when the line is escaped
        std::string written;
    } cases[] = {
        {"with space", "", "with space"},
        {"tab\there", "", "tab\there"},
        {"back\\slash", "\\", "back\\\\slash"},
        {"new\nline", "\\", "new\\nline"},
        {"both\\\n", "\\", "both\\\\\\n"},
        {"carriage\rreturn", "\\", "carriage\\rreturn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Each file holds its own name, so the digests differ from case to case and a mixed-up
        // file would be noticed.
        writeFile(c.name, c.name);
        const std::string hex256 = libraryHex(256, c.name);

        RunResult result = run({c.name});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, c.lineStart + hex256 + "  " + c.written + "\n");

        result = run({"--tag", "-a", "224", c.name});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out,
                  c.lineStart + "CURVEHASH-224 (" + c.written + ") = " + libraryHex(224, c.name) + "\n");
    }
}

// When -b and -t are both given, the later one decides between " *" and two spaces; with --tag the
// mark does not appear at all. The digest is the same throughout.
TEST_F(DigestOutputTest, BinaryTextAndZeroChangeOnlyTheLineAroundTheDigest) {
    const std::string name = "odd\\name\n";
    writeFile(name, "abc");
    const std::string hex = lowercase(abcDigest224);
    // Built by count, since a string made from the literal "\0" would be empty.
    const std::string nul(1, '\0');
    const struct {
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {{"-b"}, "\\" + hex + " *odd\\\\name\\n\n"},
        {{"--text"}, "\\" + hex + "  odd\\\\name\\n\n"},
        {{"-b", "-t"}, "\\" + hex + "  odd\\\\name\\n\n"},
        {{"-t", "--binary"}, "\\" + hex + " *odd\\\\name\\n\n"},
        {{"-b", "--tag"}, "\\CURVEHASH-224 (odd\\\\name\\n) = " + hex + "\n"},
        // With -z the name goes out as it is and a NUL ends the line.
        {{"-z"}, hex + "  " + name + nul},
        {{"--zero", "-b"}, hex + " *" + name + nul},
        {{"-z", "--tag"}, "CURVEHASH-224 (" + name + ") = " + hex + nul},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::string> arguments = c.options;
        // The options under test go first and keep their order, which decides the cases with both
        // -b and -t.
        arguments.insert(arguments.end(), {"-a", "224", name});
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(DigestOutputTest, TagFormNamesTheLength) {
    writeFile("abc", "abc");
    const RunResult result = run({"--tag", "-a", "384", "abc"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "CURVEHASH-384 (abc) = " + lowercase(abcDigest384) + "\n");
}

// Writes to /dev/full fail with ENOSPC. The digest can be computed, yet the status must be 1
// because the line was not delivered.
TEST_F(DigestOutputTest, AFailedWriteOfTheOutputIsAnError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    writeFile("abc", "abc");
    // With an output path of its own, run() leaves result.out empty, so only the status and
    // standard error are checked.
    const RunResult result = run({"abc"}, {}, "/dev/full");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "curvehashsum: write error: " + std::string(std::strerror(ENOSPC)) + "\n");
}

}  // namespace
}  // namespace curvehashsum::test
