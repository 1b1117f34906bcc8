// The four generators called in-process through their internal parameters:
// a scratch folder, a console stream, short Monte Carlo chains and result
// streams that lose writes.
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kat_generators.h"
#include "driver/width_tag.h"
#include "fixture_expectations.h"

namespace kat::test {
namespace {

using Generator = KatResult (*)(int, const KatOptions&);

// One in-process generator call with the console and the reasons captured.
struct Call {
    // What the generator returned. In the cases below 0 is success, 1 a template or result stream
    // that failed, 2 an unusable header and 3 an unusable vector or seed.
    int code;
    std::string console;
    std::string reasons;
};

// Takes the options by value, so the caller's copy keeps its own streams and can be used for
// another call. A console or reasons stream set by the caller is replaced here; a test that needs
// its own has to call the generator directly, as the Progress tests do.
Call callGenerator(Generator generator, int digestBits, KatOptions options) {
    Stream console(std::tmpfile());
    Stream reasons(std::tmpfile());
    options.console = console.get();
    options.reasons = reasons.get();
    // Without a progress stream no drawing takes part in these calls, and the console text can be
    // compared as a whole.
    options.progressStream = nullptr;
    const int code = generator(digestBits, options);
    // The texts are read while both temporary files are still open; the streams are destroyed
    // after the return value has been built.
    return {code, contentsOf(console.get()), contentsOf(reasons.get())};
}

// Sets the folder and leaves the other options at their defaults, so a test changes just the chain
// lengths or streams it is about. Callers keep dir alive until they have read the result files
// from it.
KatOptions inFolder(const ScratchDir& dir) {
    KatOptions options;
    options.directory = dir.path().c_str();
    return options;
}

// The three generators run in one folder and the files are compared after the last of them, so a
// generator that disturbed the result of an earlier one would fail here too.
TEST(Generators, WriteTheFixtureVectorsAtEveryDigestLength) {
    for (const int digestBits : {224, 256, 384}) {
        SCOPED_TRACE(digestBits);
        ScratchDir dir;
        copyFixtures(dir.path());
        const std::string bits = std::to_string(digestBits);
        // The comparison covers the whole console text, so an error message before or after the
        // finished line fails it as well.
        EXPECT_EQ(callGenerator(genShortMsg, digestBits, inFolder(dir)).console,
                  "finished ShortMsgKAT for <" + bits + ">\n");
        EXPECT_EQ(callGenerator(genLongMsg, digestBits, inFolder(dir)).console,
                  "finished LongMsgKAT for <" + bits + ">\n");
        EXPECT_EQ(callGenerator(genExtremelyLongMsg, digestBits, inFolder(dir)).console,
                  "finished ExtremelyLongMsgKAT for <" + bits + ">\n");
        EXPECT_EQ(readFile(dir / resultName("ShortMsgKAT", digestBits, widthTag)),
                  expectedShortFile(digestBits, widthTag));
        EXPECT_EQ(readFile(dir / resultName("LongMsgKAT", digestBits, widthTag)),
                  expectedLongFile(digestBits, widthTag));
        EXPECT_EQ(readFile(dir / resultName("ExtremelyLongMsgKAT", digestBits, widthTag)),
                  expectedExtremelyLongFile(digestBits, widthTag));
    }
}

// The chain on shorter lengths, against the chain rebuilt with Hash.
TEST(MonteCarlo, BuildsEachMessageFromTheLastDigestAndTheMessageBefore) {
    // 253 zeros and three digits make 256 hexadecimal digits, which is the 128-byte first message
    // of the chain.
    const std::string shortSeed = std::string(253, '0') + "ABC";
    struct Case {
        int digestBits;
        std::string seedField;  // as the template gives it
        std::string seedLine;   // as the result file shows it
    };
    // The last case has a seed with an odd number of digits: "abc" is filled with zeros on the
    // left, so the message ends in the bytes 0A BC, and the result file shows the filled seed in
    // capitals.
    const Case cases[] = {
        {224, fixtureSeed(), fixtureSeed()},
        {256, fixtureSeed(), fixtureSeed()},
        {384, fixtureSeed(), fixtureSeed()},
        {224, "abc", shortSeed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digestBits);
        ScratchDir dir;
        writeFile(dir / "MonteCarlo.txt", headerValues + "Seed = " + c.seedField + "\n");
        KatOptions options = inFolder(dir);
        // Three hashes for each of four checkpoints, 12 in all. The same two numbers go into
        // expectedMonteCarloFile below and have to be changed together with these.
        options.monteCarloInner = 3;
        options.monteCarloOuter = 4;
        const Call call = callGenerator(genMonteCarlo, c.digestBits, options);
        EXPECT_EQ(call.code, 0);
        EXPECT_EQ(call.console, "finished MonteCarloKAT for <" + std::to_string(c.digestBits) + ">\n");
        EXPECT_EQ(readFile(dir / resultName("MonteCarlo", c.digestBits, widthTag)),
                  expectedMonteCarloFile(c.digestBits, widthTag, c.seedLine, 3, 4));
    }
}

TEST(ExtremelyLong, HashesTheTextRepeatCountTimes) {
    // This digest is written out, while the one for two repeats comes from hashHex, so the
    // expectation for the empty message does not depend on the hash function under test.
    const std::string emptyDigest224 = "C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4";
    // Two repeats must equal one message with the text joined to itself. Its length is passed to
    // hashHex in bits, hence the 8 * size below.
    const std::string twice = fixtureText + fixtureText;
    struct Case {
        std::string repeatField;
        std::string repeatLine;
        std::string digest;
    };
    // A count of zero or less adds no text, so the digest is that of the empty message, yet the
    // count itself is still shown as -5. The count is written back as a number and not as the
    // template spelled it: " +2" becomes "2".
    const Case cases[] = {
        {"0", "0", emptyDigest224},
        {"-5", "-5", emptyDigest224},
        {" +2", "2", hashHex(224, std::vector<unsigned char>(twice.begin(), twice.end()), 8 * twice.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeatField);
        ScratchDir dir;
        writeFile(dir / "ExtremelyLongMsgKAT.txt",
                  headerValues + "Repeat = " + c.repeatField + "\nText = " + fixtureText + "\n");
        EXPECT_EQ(callGenerator(genExtremelyLongMsg, 224, inFolder(dir)).code, 0);
        EXPECT_EQ(readFile(dir / resultName("ExtremelyLongMsgKAT", 224, widthTag)),
                  "# " + resultName("ExtremelyLongMsgKAT", 224, widthTag) + "\n" + headerValues +
                      "\nRepeat = " + c.repeatLine + "\nText = " + fixtureText + "\nMD = " + c.digest + "\n");
    }
}

// A template's vectors up to a bad one stay in the result file; the buffer
// limits are exact.
TEST(MessageVectors, StopAtTheFirstUnusableVector) {
    // 512 digits are 256 bytes or 2048 bits, the longest message the short generator takes; 8576
    // digits are 4288 bytes or 34304 bits, the same for the long one. The last byte differs from
    // the filling, so an end that is lost or read from the wrong place shows in the file.
    const std::string digits512 = std::string(510, 'C') + "DE";
    const std::string digits8576 = std::string(8574, '3') + "A0";
    // A good vector that stands before each bad one, to show that what was written before the
    // failure is kept.
    const FixtureVector first = {8, "5A"};
    const std::string firstLines = "Len = 8\nMsg = 5A\n";
    const std::string shortLen = "ERROR: unable to read 'Len' from <ShortMsgKAT.txt>\n";
    const std::string longLen = "ERROR: unable to read 'Len' from <LongMsgKAT.txt>\n";
    struct Case {
        const char* name;
        Generator generator;
        std::string templateBody;  // behind the header lines
        int code;
        std::string console;                  // empty: the "finished" line
        std::vector<FixtureVector> written;  // vectors the result file holds
    };
    // Lengths are tried at the limit and one bit above it. 4294967304 is 2^32 + 8: cut to 32 bits
    // it would be 8, a valid length for which "00" is a fitting message, so it is refused only if
    // the range is checked on the full number. In the last case the length is good and the next
    // line is not a message, so the error names 'Msg' and not 'Len'.
    const Case cases[] = {
        {"no vectors", genShortMsg, "", 0, "", {}},
        {"no vectors, long", genLongMsg, "\n", 0, "", {}},
        {"short at its limit", genShortMsg, firstLines + "Len = 2048\nMsg = " + digits512 + "\n", 0, "",
         {first, {2048, digits512}}},
        {"long at its limit", genLongMsg, firstLines + "Len = 34304\nMsg = " + digits8576 + "\n", 0, "",
         {first, {34304, digits8576}}},
        {"short one bit over", genShortMsg, firstLines + "Len = 2049\nMsg = 00\n", 3, shortLen, {first}},
        {"long one bit over", genLongMsg, firstLines + "Len = 34305\nMsg = 00\n", 3, longLen, {first}},
        {"negative", genShortMsg, firstLines + "Len = -1\nMsg = 00\n", 3, shortLen, {first}},
        {"wraps to a small length", genShortMsg, firstLines + "Len = 4294967304\nMsg = 00\n", 3, shortLen, {first}},
        {"no number", genLongMsg, firstLines + "Len = \nMsg = 00\n", 3, longLen, {first}},
        {"message missing", genShortMsg, firstLines + "Len = 16\nMD = 00\n", 3,
         "ERROR: unable to read 'Msg' from <ShortMsgKAT.txt>\n", {first}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The generator decides the template name and the layout of the expected file, so the
        // table needs no column for either.
        const bool isShort = c.generator == genShortMsg;
        const char* stem = isShort ? "ShortMsgKAT" : "LongMsgKAT";
        ScratchDir dir;
        writeFile(dir / (std::string(stem) + ".txt"), headerValues + c.templateBody);
        const Call call = callGenerator(c.generator, 224, inFolder(dir));
        EXPECT_EQ(call.code, c.code);
        EXPECT_EQ(call.console, c.console.empty() ? "finished " + std::string(stem) + " for <224>\n" : c.console);
        // The two kinds place their blank lines differently: the long file has one behind the
        // header and none between vectors, the short file has one before each vector. Without
        // vectors the long file therefore still ends in a blank line and the short one does not.
        std::string expected = "# " + resultName(stem, 224, widthTag) + "\n" + headerValues + (isShort ? "" : "\n");
        for (const FixtureVector& v : c.written) {
            expected += isShort ? "\n" : "";
            expected += vectorLines(224, v);
        }
        EXPECT_EQ(readFile(dir / resultName(stem, 224, widthTag)), expected);
    }
}

// Templates with CR LF line ends give the same result files as with LF.
TEST(Generators, AcceptCarriageReturnLineEnds) {
    const Generator generators[] = {genShortMsg, genLongMsg, genExtremelyLongMsg, genMonteCarlo};
    ScratchDir plain;
    ScratchDir crlf;
    copyFixtures(plain.path());
    for (const char* name : templateNames) {
        std::string text;
        // Each LF becomes CR LF and the other characters are copied, so the two folders differ in
        // line ends alone.
        for (const char ch : readFile(fixturesDir / name)) {
            text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        }
        writeFile(crlf / name, text);
    }
    for (const Generator generator : generators) {
        for (const ScratchDir* dir : {&plain, &crlf}) {
            // The options are made anew for each folder. A chain of two times two hashes is enough
            // here, since the two results are compared with each other and not with a known chain.
            KatOptions options = inFolder(*dir);
            options.monteCarloInner = 2;
            options.monteCarloOuter = 2;
            EXPECT_EQ(callGenerator(generator, 224, options).code, 0);
        }
    }
    for (const char* stem : {"ShortMsgKAT", "LongMsgKAT", "ExtremelyLongMsgKAT", "MonteCarlo"}) {
        SCOPED_TRACE(stem);
        const std::string name = resultName(stem, 224, widthTag);
        const std::string text = readFile(crlf / name);
        EXPECT_EQ(text, readFile(plain / name));
        // Equal files could both hold a carriage return, so its absence is checked on its own.
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
}

// Counts the entries of /proc/self/fd, which exists on Linux. Reading the folder takes a
// descriptor itself, which is included in each count and so cancels out when two counts are
// compared.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Whether a generator succeeds or fails, and where, it leaves no stream open.
TEST(Generators, CloseBothStreamsOnEveryPath) {
    // The two lines a template must have to get past the header; with only the first of them the
    // generator returns 2.
    const std::string header = "# Algorithm Name: a\n# Principal Submitter: b\n";
    struct Case {
        Generator generator;
        const char* templateName;
        std::string text;  // of the template; no template for an empty name
        int code;
    };
    // The cases end at different points: no template (1), an incomplete header (2), a vector or
    // seed that is missing or unusable (3), and a full run (0). By then a generator may have no
    // stream open, one or both.
    const Case cases[] = {
        {genShortMsg, "ShortMsgKAT.txt", header + "Len = 8\nMsg = 00\n", 0},
        {genShortMsg, "ShortMsgKAT.txt", "# Algorithm Name: a\n", 2},
        {genShortMsg, "ShortMsgKAT.txt", header + "Len = 8\n", 3},
        {genLongMsg, "LongMsgKAT.txt", header + "Len = -8\n", 3},
        {genLongMsg, "", "", 1},
        {genExtremelyLongMsg, "ExtremelyLongMsgKAT.txt", header + "Repeat = 1\nText = x\n", 3},
        {genExtremelyLongMsg, "ExtremelyLongMsgKAT.txt", header + "Repeat = x\n", 3},
        {genMonteCarlo, "MonteCarlo.txt", header + "Seed = 00\n", 0},
        {genMonteCarlo, "MonteCarlo.txt", header, 3},
        {genMonteCarlo, "MonteCarlo.txt", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScratchDir dir;
        // An empty name leaves the folder without a template, which is a different case from the
        // empty template in the last row: the first gives 1, the second 2.
        if (*c.templateName != '\0') {
            writeFile(dir / c.templateName, c.text);
        }
        KatOptions options = inFolder(dir);
        options.monteCarloInner = 1;
        options.monteCarloOuter = 1;
        Stream console(std::tmpfile());
        Stream reasons(std::tmpfile());
        options.console = console.get();
        options.reasons = reasons.get();
        // Both temporary files are open before the first count and still open at the second, so a
        // difference comes from the generator call.
        const std::size_t before = openDescriptors();
        EXPECT_EQ(c.generator(224, options), c.code);
        EXPECT_EQ(openDescriptors(), before);
    }
}

// A result stream that takes `budget` bytes and then refuses every write,
// as a full disk does.
struct WriteBudget {
    // The total over all writes, not a limit for one of them; std::string::npos stands for no
    // limit.
    std::size_t budget;
    // The bytes accepted so far, in order. Its size never exceeds the budget, which the
    // subtraction in writeWithinBudget relies on.
    std::string taken;
};

// Write function for fopencookie, where cookie is the WriteBudget handed over when the stream was
// made.
ssize_t writeWithinBudget(void* cookie, const char* data, std::size_t size) {
    auto* budget = static_cast<WriteBudget*>(cookie);
    // Compares with the room left instead of adding to the size taken, as a sum could overflow
    // with a budget of npos. A write is taken whole or not at all: with a budget of 10 and 8 bytes
    // taken, 3 bytes are refused because 3 > 2, and taken stays at 8.
    if (size > budget->budget - budget->taken.size()) {
        // The test expects this error to reach the reasons text as "No space left on device".
        errno = ENOSPC;
        return -1;
    }
    budget->taken.append(data, size);
    return static_cast<ssize_t>(size);
}

// Each generator first runs with unlimited room to learn the size of its result, then with budgets
// that are too small by different amounts.
TEST(Generators, ReportLostWritesAndNeverSuccessOverThem) {
    struct Kind {
        Generator generator;
        const char* stem;
    };
    const Kind kinds[] = {{genShortMsg, "ShortMsgKAT"}, {genLongMsg, "LongMsgKAT"},
                          {genExtremelyLongMsg, "ExtremelyLongMsgKAT"}, {genMonteCarlo, "MonteCarlo"}};
    ScratchDir dir;
    copyFixtures(dir.path());
    for (const Kind& kind : kinds) {
        const std::string name = resultName(kind.stem, 224, widthTag);
        // With room for everything the stream seam gives the whole file.
        std::size_t fullSize = 0;
        {
            // Declared before the stream, so it is destroyed after it: closing the stream may
            // still call the write function with this object.
            WriteBudget unlimited{std::string::npos, {}};
            Stream result(fopencookie(&unlimited, "w", {nullptr, writeWithinBudget, nullptr, nullptr}));
            KatOptions options = inFolder(dir);
            options.resultStream = result.get();
            options.monteCarloInner = 2;
            options.monteCarloOuter = 3;
            const Call call = callGenerator(kind.generator, 224, options);
            ASSERT_EQ(call.code, 0) << kind.stem;
            // Closing the stream passes on what may still be in its buffer, so taken is complete
            // before it is measured.
            result.reset();
            EXPECT_EQ(unlimited.taken.substr(0, unlimited.taken.find('\n')), "# " + name);
            // Holds for the limited runs only while they use the same chain lengths, 2 and 3, as
            // this run.
            fullSize = unlimited.taken.size();
        }
        // Without a buffer a refused write is reported by the output call itself; with one it may
        // show only when the buffer is flushed at the end. A generator has to notice both.
        for (const bool buffered : {false, true}) {
            // No room at all, room for half the file, and room for all but one byte, where the
            // loss comes at the very end.
            for (const std::size_t budget : {std::size_t{0}, fullSize / 2, fullSize - 1}) {
                SCOPED_TRACE(std::string(kind.stem) + (buffered ? " buffered, " : " unbuffered, ") +
                             std::to_string(budget));
                WriteBudget limited{budget, {}};
                Stream result(fopencookie(&limited, "w", {nullptr, writeWithinBudget, nullptr, nullptr}));
                if (!buffered) {
                    // The buffering mode has to be set before anything is written to the stream.
                    std::setvbuf(result.get(), nullptr, _IONBF, 0);
                }
                KatOptions options = inFolder(dir);
                options.resultStream = result.get();
                options.monteCarloInner = 2;
                options.monteCarloOuter = 3;
                const Call call = callGenerator(kind.generator, 224, options);
                EXPECT_EQ(call.code, 1);
                // The failure line takes the place of the finished line and is the whole console
                // text.
                EXPECT_EQ(call.console, "Couldn't write <" + name + ">\n");
                EXPECT_EQ(call.reasons, std::string(programName) + ": " + name + ": No space left on device\n");
            }
        }
    }
}

// Splits console text with progress drawings into its console lines and
// checks the drawings on the way: each is "\r<generator> 224: <n>%" with n
// not decreasing, and a drawn line is blanked ("\r", blanks, "\r") before
// any console line.
std::string consoleLinesBehindProgress(const std::string& text, const std::string& generator) {
    std::string console;
    // True while a progress line stands on the terminal line and has not been blanked yet.
    bool drawn = false;
    // Starts below any real percentage, so the first drawing passes the order check and a value
    // still at -1 after the loop means that nothing was drawn.
    int lastPercent = -1;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\r') {
            EXPECT_FALSE(drawn) << "console line over a drawn progress line";
            // The line is taken with its newline, so the returned text can be compared with the
            // finished line as it stands.
            const std::size_t end = text.find('\n', i);
            console += text.substr(i, end - i + 1);
            i = end + 1;
            continue;
        }
        const std::size_t next = text.find_first_of("\r\n", i + 1);
        const std::string segment = text.substr(i + 1, next - i - 1);
        // Blanks alone are the erasing of a drawn line. The carriage return behind them belongs to
        // the erasing and is skipped, while the one behind a drawing is left, as it starts the
        // next segment. So "\rgenShortMsg 224: 50%\r", blanks, "\rfinished" is read as a drawing,
        // an erasing and a console line.
        if (segment.find_first_not_of(' ') == std::string::npos) {
            EXPECT_TRUE(drawn) << "blanking without a drawing";
            EXPECT_EQ(text[next], '\r');
            drawn = false;
            i = next + 1;
            continue;
        }
        const std::string prefix = generator + " 224: ";
        EXPECT_EQ(segment.substr(0, prefix.size()), prefix);
        EXPECT_EQ(segment.back(), '%');
        // std::stoi stops at the percent sign, so "50%" gives 50.
        const int percent = std::stoi(segment.substr(prefix.size()));
        EXPECT_GE(percent, lastPercent);
        EXPECT_LE(percent, 100);
        lastPercent = percent;
        drawn = true;
        i = next;
    }
    // Without this check a text that has no drawings would pass all the others.
    EXPECT_GE(lastPercent, 0) << "nothing drawn";
    EXPECT_FALSE(drawn) << "progress line left standing";
    return console;
}

TEST(Progress, IsDrawnAndBlankedAroundConsoleLines) {
    struct Case {
        Generator generator;
        const char* name;
        const char* finished;
    };
    const Case cases[] = {
        {genShortMsg, "genShortMsg", "finished ShortMsgKAT for <224>\n"},
        {genExtremelyLongMsg, "genExtremelyLongMsg", "finished ExtremelyLongMsgKAT for <224>\n"},
        {genMonteCarlo, "genMonteCarlo", "finished MonteCarloKAT for <224>\n"},
    };
    ScratchDir dir;
    copyFixtures(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream console(std::tmpfile());
        KatOptions options = inFolder(dir);
        options.console = console.get();
        // Console and progress share one stream, so the text keeps the order in which drawings,
        // blanks and console lines were written.
        options.progressStream = console.get();
        // A temporary file is no terminal, so drawing has to be allowed explicitly; with no delay
        // and no interval even a short run draws.
        options.progressOnlyOnTerminal = false;
        options.progressDelaySeconds = 0;
        options.progressIntervalSeconds = 0;
        options.monteCarloInner = 5;
        options.monteCarloOuter = 2;
        ASSERT_EQ(c.generator(224, options), 0);
        EXPECT_EQ(consoleLinesBehindProgress(contentsOf(console.get()), c.name), c.finished);
    }
}

// progressOnlyOnTerminal keeps its default here. Delay and interval are zero, so the missing
// terminal is the one thing left that can hold the drawing back, and the stream of its own shows
// that not a byte was written.
TEST(Progress, StaysSilentWhenTheStreamIsNoTerminal) {
    ScratchDir dir;
    copyFixtures(dir.path());
    Stream console(std::tmpfile());
    Stream progress(std::tmpfile());
    KatOptions options = inFolder(dir);
    options.console = console.get();
    options.progressStream = progress.get();
    options.progressDelaySeconds = 0;
    options.progressIntervalSeconds = 0;
    ASSERT_EQ(genExtremelyLongMsg(224, options), 0);
    EXPECT_EQ(contentsOf(progress.get()), "");
    EXPECT_EQ(contentsOf(console.get()), "finished ExtremelyLongMsgKAT for <224>\n");
}

}  // namespace
}  // namespace kat::test
