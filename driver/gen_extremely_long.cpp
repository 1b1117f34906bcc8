// genExtremelyLongMsg: one text repeated many times, hashed incrementally.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "driver/kat_generators.h"
#include "driver/kat_run.h"
#include "driver/kat_text.h"
#include "driver/repeated_text.h"
#include "hash/hash_interface.h"

namespace kat {

namespace {

constexpr std::size_t textLength = repeatedTextBytes;  // one repetition of 512 bits
// Room for a digest of up to 512 bits.
constexpr int digestCapacity = 64;

const GeneratorTexts extremelyLongTexts = {
    "genExtremelyLongMsg", "ExtremelyLongMsgKAT.txt", "ExtremelyLongMsgKAT_%d.%stxt",
    "genExtremelyLongMsg: Couldn't read Algorithm Name\n",
    "genExtremelyLongMsg: Couldn't read Principal Submitter\n",
    true, "finished ExtremelyLongMsgKAT for <%d>\n"};

const char* const badRepeat = "ERROR: unable to read 'Repeat' from <ExtremelyLongMsgKAT.txt>\n";
const char* const badText = "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n";

}  // namespace

// Reads the one repeat count and text from the template, hashes them and writes a single vector.
// The result lines come after Final, so a hash error leaves none of the three in the file.
KatResult genExtremelyLongMsg(int digestBits, const KatOptions& options) {
    GeneratorRun run(extremelyLongTexts, digestBits, options);
    if (const KatResult code = run.start(); code != katSuccess) {
        return code;
    }
    std::FILE* in = run.templateStream();
    std::FILE* out = run.resultStream();

    int repeat = 0;
    if (!seekMarker(in, "Repeat = ")) {
        // The message is passed as an argument to "%s", not as the format, so its characters are
        // never taken for conversions.
        return run.fail(katDataError, "%s", badRepeat);
    }
    if (!readDecimal(in, &repeat)) {
        run.explain("Repeat = has no number from %d to %d", INT_MIN, INT_MAX);
        return run.fail(katDataError, "%s", badRepeat);
    }
    // Every Update takes exactly 64 bytes of the text buffer, so any other
    // length would hash the terminator or not fit. A NUL byte would be
    // hashed but cut the "Text = " line short: the file would contradict
    // itself.
    char text[textLength + 1];
    if (!seekMarker(in, "Text = ")) {
        return run.fail(katDataError, "%s", badText);
    }
    // The buffer has one byte more than the limit, for the terminator that the "%s" below relies
    // on.
    if (const std::size_t length = readWord(in, text, textLength); length != textLength) {
        run.explain("Text of %zu characters, not %zu", length, textLength);
        return run.fail(katDataError, "%s", badText);
    }
    if (std::memchr(text, '\0', textLength) != nullptr) {
        run.explain("Text holds a NUL byte");
        return run.fail(katDataError, "%s", badText);
    }

    curvehash::HashState state;
    // Zeroed at full size, so no byte of it is ever indeterminate.
    unsigned char digest[digestCapacity] = {};
    if (const int r = curvehash::Init(&state, digestBits); r != curvehash::SUCCESS) {
        return run.fail(katHashError, "Init returned <%d> in genExtremelyLongMsg\n", r);
    }
    // Holds run by reference, which is fine because run outlives the call that uses it.
    const auto progress = [&run](std::uint64_t done, std::uint64_t total) { run.progress().update(done, total); };
    // A negative count is raised to 0 before the cast; -1 would otherwise turn into 2^64 - 1
    // repetitions.
    if (const int r = updateRepeatedText(&state, reinterpret_cast<const curvehash::BitSequence*>(text),
                                         static_cast<std::uint64_t>(std::max(repeat, 0)), options.threads, progress,
                                         0, options.threadBudget);
        r != curvehash::SUCCESS) {
        return run.fail(katHashError, "Update returned <%d> in genExtremelyLongMsg\n", r);
    }
    if (const int r = curvehash::Final(&state, digest); r != curvehash::SUCCESS) {
        return run.fail(katHashError, "Final returned <%d> in genExtremelyLongMsg\n", r);
    }

    std::fprintf(out, "Repeat = %d\n", repeat);
    std::fprintf(out, "Text = %s\n", text);
    // The length in bytes, 28 for 224 bits, is clamped so that no digestBits can make the line
    // read outside the buffer.
    writeHexLine(out, "MD = ", digest, std::clamp(digestBits / 8, 0, digestCapacity));
    // Tested once after all three lines, before finish can report success.
    if (!run.writesIntact()) {
        return katFileError;
    }
    return run.finish();
}

}  // namespace kat
