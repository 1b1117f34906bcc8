// kattool --check run on result files: the ones the generators write, copies
// with changed digests, other spellings of the same files, and malformed
// ones.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kat_generators.h"
#include "driver/width_tag.h"
#include "fixture_expectations.h"

namespace kat::test {
namespace {

const fs::path katTool = KATTOOL_PATH;
// The program's messages on the error stream begin with this name, which includes the word width:
// a width of 64 gives "kattool64".
const std::string program = "kattool" + std::to_string(curvehash::wordBits);

// Result files written once for the whole suite from the fixtures, with a
// Monte Carlo chain of three checkpoints.
class Check : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so the costly files are
    // generated a single time and shared.
    static void SetUpTestSuite() {
        folder = new ScratchDir;
        copyFixtures(folder->path());
        Stream console(std::tmpfile());
        KatOptions options;
        options.directory = folder->path().c_str();
        options.console = console.get();
        options.progressStream = nullptr;
        // Shortens the number of checkpoints only. The hashes per checkpoint stay at the default,
        // because the check gets no chain length on its command line and has to rebuild the same
        // groups.
        options.monteCarloOuter = 3;
        for (const auto& [generator, bits] : std::vector<std::pair<KatResult (*)(int, const KatOptions&), int>>{
                 {genShortMsg, 224}, {genShortMsg, 512}, {genLongMsg, 224}, {genExtremelyLongMsg, 224},
                 {genExtremelyLongMsg, 384}, {genMonteCarlo, 224}}) {
            ASSERT_EQ(generator(bits, options), katSuccess);
        }
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    // Tests work on the returned text and write changed copies to folders of their own, so the
    // shared files stay the same whatever order the tests run in.
    static std::string original(const std::string& name) { return readFile(folder->path() / name); }

    // Runs the check in a fresh folder holding `files` (name, content).
    static ProgramRun check(const std::vector<std::pair<std::string, std::string>>& files,
                            std::vector<std::string> options = {}) {
        ScratchDir dir;
        std::vector<std::string> arguments = {"--check"};
        // Options go between "--check" and the file names. The names are passed without a folder,
        // in the order given, which is also the order of the reports.
        arguments.insert(arguments.end(), options.begin(), options.end());
        for (const auto& [name, text] : files) {
            writeFile(dir / name, text);
            arguments.push_back(name);
        }
        return runProgram(katTool, dir.path(), withArguments(arguments));
    }

    // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite, so it is null
    // outside the suite's run.
    static inline ScratchDir* folder = nullptr;
};

const std::string short224 = resultName("ShortMsgKAT", 224, widthTag);
const std::string short512 = resultName("ShortMsgKAT", 512, widthTag);
const std::string long224 = resultName("LongMsgKAT", 224, widthTag);
const std::string extremelyLong224 = resultName("ExtremelyLongMsgKAT", 224, widthTag);
const std::string extremelyLong384 = resultName("ExtremelyLongMsgKAT", 384, widthTag);
const std::string monteCarlo224 = resultName("MonteCarlo", 224, widthTag);

// Line number (from 1) of the `n`th line (from 0) that starts with `prefix`.
long lineOf(const std::string& text, const std::string& prefix, int n) {
    long line = 1;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1, ++line) {
        // n is lowered only when the prefix matches, since && skips the second part otherwise.
        // With n = 1 the first match lowers it to 0 and the second one returns its line number.
        if (text.compare(at, prefix.size(), prefix) == 0 && n-- == 0) {
            return line;
        }
        // On a last line without a newline find gives npos, and npos + 1 is 0, which would start
        // the search again from the top.
        if (text.find('\n', at) == std::string::npos) {
            break;
        }
    }
    // A prefix that is not there is an error in the test, so it is reported here and 0, which is
    // no line number, is returned.
    ADD_FAILURE() << "no line " << prefix;
    return 0;
}

// The `n`th "MD = " value of `text`, replaced by `replacement` in `changed`.
std::string digestAt(const std::string& text, int n, std::string* changed, const std::string& replacement) {
    std::size_t at = 0;
    // Each round moves past the next "MD = ", five characters long, so after n + 1 rounds the
    // position is at the first digit of the wanted value. The text must hold at least n + 1 of
    // them.
    for (int i = 0; i <= n; ++i) {
        at = text.find("MD = ", at) + 5;
    }
    const std::size_t end = text.find('\n', at);
    *changed = text.substr(0, at) + replacement + text.substr(end);
    // Gives back the value that was replaced, so a caller can use an empty replacement just to
    // read a digest.
    return text.substr(at, end - at);
}

// Flips the last digit of a hexadecimal digest.
std::string altered(std::string digest) {
    // The result always differs from the input but keeps its length and stays hexadecimal, so the
    // check reports a wrong digest and not a malformed line. The digest must not be empty.
    digest.back() = digest.back() == '0' ? '1' : '0';
    return digest;
}

TEST_F(Check, FilesTheGeneratorsWriteAreOk) {
    const std::vector<std::string> names = {short224, short512, long224, extremelyLong224, extremelyLong384,
                                            monteCarlo224};
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : names) {
        files.emplace_back(name, original(name));
    }
    // All files go into one run, which shows that files of different kinds and digest lengths can
    // be mixed and that the digest length is fixed per file, not per run.
    const ProgramRun run = check(files);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, short224 + ": OK (6 vectors)\n" + short512 + ": OK (6 vectors)\n" + long224 +
                           ": OK (2 vectors)\n" + extremelyLong224 + ": OK (1 vector)\n" + extremelyLong384 +
                           ": OK (1 vector)\n" + monteCarlo224 + ": OK (3 vectors)\n");
    EXPECT_EQ(run.err, "");

    // With --quiet the OK lines are left out; the exit status alone tells the result.
    const ProgramRun quiet = check(files, {"--quiet"});
    EXPECT_EQ(quiet.exitStatus, 0);
    EXPECT_EQ(quiet.out, "");
}

TEST_F(Check, AChangedDigestNamesExactlyThatVector) {
    struct Case {
        std::string name;
        int vector;         // which MD is changed
        std::string label;  // how the report names the vector
        std::string summary;
    };
    const Case cases[] = {
        {short224, 2, "Len = 2", "FAILED (1 of 6 vectors)"},
        {long224, 1, "Len = 2051", "FAILED (1 of 2 vectors)"},
        {extremelyLong384, 0, "Repeat = 3", "FAILED (1 of 1 vector)"},
        // Only the changed checkpoint: the chain goes on from the file's
        // digest, so the later ones still agree.
        {monteCarlo224, 1, "j = 1", "FAILED (1 of 3 vectors)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = original(c.name);
        std::string changed;
        // The first call reads the right digest, and the second writes its altered form in the
        // same place; the text from the first is overwritten.
        const std::string right = digestAt(text, c.vector, &changed, "");
        digestAt(text, c.vector, &changed, altered(right));
        const ProgramRun run = check({{"copy.txt", changed}});
        EXPECT_EQ(run.exitStatus, 1);
        // The line number is taken from the unchanged text. It holds for the copy too, as the
        // replacement has the same length and no newline.
        EXPECT_EQ(run.out, "copy.txt:" + std::to_string(lineOf(text, "MD = ", c.vector)) + ": " + c.label +
                               ": expected " + right + ", found " + altered(right) + "\ncopy.txt: " + c.summary + "\n");
        EXPECT_EQ(run.err, "");
        const ProgramRun quiet = check({{"copy.txt", changed}}, {"--quiet"});
        // Quiet mode drops nothing from a failure report, so both outputs must be equal.
        EXPECT_EQ(quiet.out, run.out);
    }
}

// A chain that went astray in the last hash of group 1 and went on from its
// own digest: only checkpoint 1 is named.
TEST_F(Check, AMonteCarloChainGoingOnFromAWrongCheckpointMarksOnlyThatOne) {
    // A digest of 224 bits in bytes.
    const std::size_t d = 28;
    std::vector<unsigned char> message = fromHex(fixtureSeed());
    unsigned char digest[64] = {};
    std::string text = "Seed = " + fixtureSeed() + "\n";
    std::string right1;
    std::string wrong1;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 1000; ++i) {
            curvehash::Hash(224, message.data(), 1024, digest);
            // The right digest is kept first, then one bit is flipped in the digest itself. The
            // next message is built from that, and so the chain goes on from the wrong value,
            // unlike in the test above, where only the file was changed.
            if (j == 1 && i == 999) {
                right1 = toHex(digest, d);
                digest[0] ^= 1;
                wrong1 = toHex(digest, d);
            }
            // The next message is the digest followed by the front of the message before: 28 +
            // (128 - 28) = 128 bytes, so the length stays at 1024 bits.
            std::vector<unsigned char> next(digest, digest + d);
            next.insert(next.end(), message.begin(), message.end() - static_cast<std::ptrdiff_t>(d));
            message = next;
        }
        text += "\nj = " + std::to_string(j) + "\nMD = " + toHex(digest, d) + "\n";
    }
    const ProgramRun run = check({{"mc.txt", text}});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "mc.txt:7: j = 1: expected " + right1 + ", found " + wrong1 + "\nmc.txt: FAILED (1 of 3 vectors)\n");
}

// Lowercase digits, CR LF line ends, other header lines, and a name that
// says nothing of the file's kind.
TEST_F(Check, OtherSpellingsOfTheSameFilesAreOk) {
    // Lowers only the values written in hexadecimal. The keys stay as they are, and so does the
    // Text value, whose letters are the hashed message itself.
    const auto lowercase = [](std::string text) {
        for (const char* key : {"Msg = ", "MD = ", "Seed = "}) {
            for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
                const std::size_t end = text.find('\n', at);
                std::transform(text.begin() + static_cast<std::ptrdiff_t>(at + std::string(key).size()),
                               text.begin() + static_cast<std::ptrdiff_t>(end), text.begin() + static_cast<std::ptrdiff_t>(at + std::string(key).size()),
                               [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
            }
        }
        return text;
    };
    const auto crlf = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        return out;
    };
    for (const std::string& name : {short224, long224, extremelyLong224, monteCarlo224}) {
        SCOPED_TRACE(name);
        const std::string text = original(name);
        // The last copy has lines with an equals sign before the first vector, which must be
        // passed over and not taken for entries of it. The name "both" has no ending at all, so
        // the kind has to come from the content.
        const ProgramRun run = check({{"lower.txt", lowercase(text)},
                                      {"crlf.txt", crlf(text)},
                                      {"both", crlf(lowercase(text))},
                                      {"header.rsp", "[L = 28]\n# any text = at all\nCOUNT = 7\n" + text}});
        EXPECT_EQ(run.exitStatus, 0) << run.out;
        // One line for each of the four files; more would mean that a single vector or line was
        // reported.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << run.out;
        EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
    }
}

TEST_F(Check, ATruncatedFileIsMalformedAtItsEnd) {
    const std::string text = original(short224);
    // The short fixture file has six vectors, so index 5 is the last.
    const long lastMd = lineOf(text, "MD = ", 5);
    // Cut inside the last digest, and just before the last MD line.
    const std::string insideDigest = text.substr(0, text.rfind("MD = ") + 20);
    // Ends behind the newline of the last Msg line, so that is the last line the check can read
    // and the one it names, one before lastMd.
    const std::string beforeDigest = text.substr(0, text.rfind("MD = "));
    ProgramRun run = check({{"cut.txt", insideDigest}});
    EXPECT_EQ(run.exitStatus, 1);
    // The cut keeps "MD = " and 15 digits, which is none of the four digest lengths. The vector
    // that breaks off counts as failed, and the five before it still count in the total.
    EXPECT_EQ(run.out, "cut.txt:" + std::to_string(lastMd) +
                           ": malformed: 'MD =' needs 56, 64, 96 or 128 hexadecimal digits\n"
                           "cut.txt: FAILED (1 of 6 vectors)\n");
    run = check({{"cut.txt", beforeDigest}});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "cut.txt:" + std::to_string(lastMd - 1) +
                           ": malformed: Len = 1 has no 'MD =' line (end of file)\n"
                           "cut.txt: FAILED (1 of 6 vectors)\n");
}

TEST_F(Check, MalformedFilesAreNamedWithTheirLine) {
    // Right digests of the empty message, so that a failure comes from the malformed line and not
    // from a digest that does not match.
    const std::string empty224 = digestOf(224, 0, "00");
    const std::string empty256 = digestOf(256, 0, "00");
    const std::string text64(64, 't');
    const std::string seed(256, '0');
    struct Case {
        const char* what;
        std::string text;
        // Compared as a whole together with the summary, so each case must give exactly one report
        // line, with the right line number.
        std::string report;  // the lines before the summary
        std::string summary;
    };
    // Checking stops at the first malformed line: under "MD missing" a good vector follows, yet
    // the total is 1. A broken or stray entry counts as a vector itself, so one after a good
    // vector gives 1 of 2. The first digest fixes the length for the rest of the file. Cutting 16
    // of the 56 digits leaves 40, or 20 bytes, which is no digest length. The overlong lines have
    // 3 * 2^20 = 3145728 characters, above the bound of 2097216.
    const Case cases[] = {
        {"header only", "# Algorithm Name: a\n# Principal Submitter: b\n", "f:2: malformed: no vectors",
         "FAILED (no vectors)"},
        {"Seed without checkpoints", "Seed = " + seed + "\n", "f:1: malformed: no vectors", "FAILED (no vectors)"},
        {"empty file", "", "f: malformed: no vectors", "FAILED (no vectors)"},
        {"Len = 0, one digit", "Len = 0\nMsg = C\nMD = " + empty224 + "\n",
         "f:2: malformed: 'Msg =' needs 2 hexadecimal digits for Len = 0", "FAILED (1 of 1 vector)"},
        {"Len = 0, two bytes", "Len = 0\nMsg = C5C5\nMD = " + empty224 + "\n",
         "f:2: malformed: 'Msg =' needs 2 hexadecimal digits for Len = 0", "FAILED (1 of 1 vector)"},
        {"Len = 0, not hexadecimal", "Len = 0\nMsg = XY\nMD = " + empty224 + "\n",
         "f:2: malformed: 'Msg =' needs 2 hexadecimal digits for Len = 0", "FAILED (1 of 1 vector)"},
        {"MD missing", "Len = 0\nMsg = 00\nLen = 0\nMsg = 00\nMD = " + empty224 + "\n",
         "f:3: malformed: Len = 0 has no 'MD =' line (found 'Len =')", "FAILED (1 of 1 vector)"},
        {"Msg missing", "Len = 8\nMD = " + empty224 + "\n", "f:2: malformed: Len = 8 has no 'Msg =' line (found 'MD =')",
         "FAILED (1 of 1 vector)"},
        {"MD not hexadecimal", "Len = 0\nMsg = 00\nMD = " + empty224.substr(2) + "XY\n",
         "f:3: malformed: 'MD =' needs 56, 64, 96 or 128 hexadecimal digits", "FAILED (1 of 1 vector)"},
        {"MD of 20 bytes", "Len = 0\nMsg = 00\nMD = " + empty224.substr(16) + "\n",
         "f:3: malformed: 'MD =' needs 56, 64, 96 or 128 hexadecimal digits", "FAILED (1 of 1 vector)"},
        {"mixed digest lengths", "Len = 0\nMsg = 00\nMD = " + empty224 + "\nLen = 0\nMsg = 00\nMD = " + empty256 + "\n",
         "f:6: malformed: 'MD =' has 32 bytes where the file's first has 28", "FAILED (1 of 2 vectors)"},
        {"Len no number", "Len = x\nMsg = 00\nMD = " + empty224 + "\n", "f:1: malformed: 'Len =' needs a bit length, not 'x'",
         "FAILED (1 of 1 vector)"},
        {"Len negative", "Len = -8\nMsg = 00\nMD = " + empty224 + "\n",
         "f:1: malformed: 'Len =' needs a bit length, not '-8'", "FAILED (1 of 1 vector)"},
        {"Msg too short", "Len = 16\nMsg = AB\nMD = " + empty224 + "\n",
         "f:2: malformed: 'Msg =' needs 4 hexadecimal digits for Len = 16", "FAILED (1 of 1 vector)"},
        {"MD before any vector", "MD = " + empty224 + "\n",
         "f:1: malformed: 'MD =' where the first vector's 'Len =', 'Repeat =' or 'Seed =' should come",
         "FAILED (1 of 1 vector)"},
        {"stray entry between vectors", "Len = 0\nMsg = 00\nMD = " + empty224 + "\nText = " + text64 + "\n",
         "f:4: malformed: 'Text =' where 'Len =' should come", "FAILED (1 of 2 vectors)"},
        {"Repeat no number", "Repeat = many\nText = " + text64 + "\nMD = " + empty224 + "\n",
         "f:1: malformed: 'Repeat =' needs a number, not 'many'", "FAILED (1 of 1 vector)"},
        {"Text of 63", "Repeat = 1\nText = " + text64.substr(1) + "\nMD = " + empty224 + "\n",
         "f:2: malformed: 'Text =' needs one word of 64 characters", "FAILED (1 of 1 vector)"},
        {"Seed too short", "Seed = " + seed.substr(2) + "\nj = 0\nMD = " + empty224 + "\n",
         "f:1: malformed: 'Seed =' needs 256 hexadecimal digits", "FAILED (1 of 1 vector)"},
        // Lines are read whole, up to a bound, so memory stays bounded.
        {"overlong line", "Len = 0\nMsg = " + std::string(3u << 20, '0') + "\n",
         "f:2: malformed: line longer than 2097216 characters", "FAILED (1 of 1 vector)"},
        {"overlong line between vectors", "Len = 0\nMsg = 00\nMD = " + empty224 + "\n" + std::string(3u << 20, 'x') + "\n",
         "f:4: malformed: line longer than 2097216 characters", "FAILED (1 of 2 vectors)"},
        {"checkpoint out of order", "Seed = " + seed + "\nj = 1\nMD = " + empty224 + "\n",
         "f:2: malformed: 'j = 1' where j = 0 should come", "FAILED (1 of 1 vector)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = check({{"f", c.text}});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, c.report + "\nf: " + c.summary + "\n");
        EXPECT_EQ(run.err, "");
    }
}

// Writers differ in the byte they give the empty message: any two digits,
// or none, stand for it.
TEST_F(Check, TheEmptyMessageMayBeWrittenWithAnyByte) {
    const std::string empty224 = digestOf(224, 0, "00");
    // The digest must match in each case, so the byte is not hashed. One digit or two bytes are
    // still malformed, as the cases above show.
    for (const char* msg : {"00", "C5", "ff", ""}) {
        SCOPED_TRACE(msg);
        const ProgramRun run = check({{"f", "Len = 0\nMsg = " + std::string(msg) + "\nMD = " + empty224 + "\n"}});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, "f: OK (1 vector)\n");
    }
}

TEST_F(Check, AFileThatCannotBeReadFailsAndTheOthersAreStillChecked) {
    ScratchDir dir;
    writeFile(dir / "good.txt", original(short224));
    // A missing file and a folder fail for different reasons, and both have to be reported with
    // the system's own text.
    fs::create_directory(dir / "folder");
    // Calls the program directly, because check() makes every file it names. The good file comes
    // last, so it is reached only if the two errors before it do not end the run.
    const ProgramRun run = runProgram(katTool, dir.path(), withArguments({"--check", "missing.txt", "folder", "good.txt"}));
    EXPECT_EQ(run.exitStatus, 1);
    // The files that cannot be read get no line here; they appear on the error stream and in the
    // exit status.
    EXPECT_EQ(run.out, "good.txt: OK (6 vectors)\n");
    EXPECT_EQ(run.err, program + ": cannot read <missing.txt>: No such file or directory\n" + program +
                           ": cannot read <folder>: Is a directory\n");
}

}  // namespace
}  // namespace kat::test
