// genShortMsg and genLongMsg: one procedure over a table of their
// differences.
#include <algorithm>
#include <climits>
#include <cstring>

#include "driver/kat_generators.h"
#include "driver/kat_run.h"
#include "driver/kat_text.h"
#include "hash/hash_interface.h"

namespace kat {

namespace {

// What differs between the two generators; genMessageVectors takes everything else as common.
struct MessageVectorKind {
    GeneratorTexts texts;
    // Used as a printf format with one int, so it must hold exactly one %d. The short kind starts
    // it with a newline, which puts an empty line before each vector.
    const char* lengthLine;     // first line of a vector
    const char* badLength;      // "Len = " unusable
    const char* missingMessage; // "Msg = " missing
    // Must not exceed longMessageBytes, the size of the buffer that both kinds share.
    int capacityBytes;          // message buffer
};

constexpr int shortMessageBytes = 256;  // messages up to 2048 bits
constexpr int longMessageBytes = 4288;  // messages up to 34304 bits
constexpr int digestCapacity = 64;

const MessageVectorKind shortMessages = {
    {"genShortMsg", "ShortMsgKAT.txt", "ShortMsgKAT_%d.%stxt",
     "genShortMsg: Couldn't read Algorithm Name\n", "genShortMsg: Couldn't read Principal Submitter\n",
     false, "finished ShortMsgKAT for <%d>\n"},
    "\nLen = %d\n",
    "ERROR: unable to read 'Len' from <ShortMsgKAT.txt>\n",
    "ERROR: unable to read 'Msg' from <ShortMsgKAT.txt>\n",
    shortMessageBytes,
};

const MessageVectorKind longMessages = {
    {"genLongMsg", "LongMsgKAT.txt", "LongMsgKAT_%d.%stxt",
     "genLongMsg: Couldn't read Algorithm Name\n", "genLongMsg: Couldn't read Principal Submitter\n",
     true, "finished LongMsgKAT for <%d>\n"},
    "Len = %d\n",
    "ERROR: unable to read 'Len' from <LongMsgKAT.txt>\n",
    "ERROR: unable to read 'Msg' from <LongMsgKAT.txt>\n",
    longMessageBytes,
};

// Handles one vector per turn: find the length, check it, read the message, hash it and write
// three lines. Running out of "Len = " markers is the normal end, so a template without vectors
// also finishes.
KatResult genMessageVectors(const MessageVectorKind& kind, int digestBits, const KatOptions& options) {
    GeneratorRun run(kind.texts, digestBits, options);
    if (const KatResult code = run.start(); code != katSuccess) {
        return code;
    }
    std::FILE* in = run.templateStream();
    std::FILE* out = run.resultStream();
    const int digestBytes = std::clamp(digestBits / 8, 0, digestCapacity);
    unsigned char message[longMessageBytes];
    unsigned char digest[digestCapacity] = {};
    for (;;) {
        // Progress is the position in the template against its size; with an unknown or zero size
        // there is nothing to measure against.
        if (run.templateSize() > 0) {
            run.progress().update(static_cast<std::uint64_t>(std::ftell(in)), run.templateSize());
        }
        if (!seekMarker(in, "Len = ")) {
            return run.finish();
        }
        int bitLength = 0;
        if (!readDecimal(in, &bitLength)) {
            run.explain("Len = has no number from %d to %d", INT_MIN, INT_MAX);
            return run.fail(katDataError, "%s", kind.badLength);
        }
        // This test has to stand apart from the limit below: -1 gives (-1 + 7) / 8 = 0 bytes and
        // would pass it, then become a huge length in the cast for Hash.
        if (bitLength < 0) {
            run.explain("Len = %d is negative", bitLength);
            return run.fail(katDataError, "%s", kind.badLength);
        }
        // Rounds up to whole bytes, in long long because adding 7 to a length near INT_MAX would
        // overflow an int. For short messages 2048 bits give 256 bytes and pass, while 2049 give
        // 257 and are refused.
        if ((static_cast<long long>(bitLength) + 7) / 8 > kind.capacityBytes) {
            run.explain("Len = %d exceeds the limit of %d bits", bitLength, 8 * kind.capacityBytes);
            return run.fail(katDataError, "%s", kind.badLength);
        }
        const int byteCount = static_cast<int>((static_cast<long long>(bitLength) + 7) / 8);
        // An empty message has no bytes to scan, so its "Msg = " field is not read; the next
        // search for "Len = " starts before it.
        if (byteCount == 0) {
            message[0] = 0;
        } else if (!scanHexField(in, message, byteCount, "Msg = ")) {
            return run.fail(katDataError, "%s", kind.missingMessage);
        }
        // A refused digest length leaves no digest; zeros then stand in
        // for it rather than the previous vector's.
        std::memset(digest, 0, sizeof digest);
        // The length goes in as bits, not bytes: 5 bits occupy one byte, but only 5 of its bits
        // are the message.
        curvehash::Hash(digestBits, message, static_cast<curvehash::DataLength>(bitLength), digest);
        std::fprintf(out, kind.lengthLine, bitLength);
        writeHexLine(out, "Msg = ", message, byteCount);
        writeHexLine(out, "MD = ", digest, digestBytes);
        // Tested after each vector, so a failed write ends the run without hashing the rest.
        if (!run.writesIntact()) {
            return katFileError;
        }
    }
}

}  // namespace

KatResult genShortMsg(int digestBits, const KatOptions& options) {
    return genMessageVectors(shortMessages, digestBits, options);
}

// The longest message, 34304 bits, fills all 4288 bytes of the shared buffer.
KatResult genLongMsg(int digestBits, const KatOptions& options) {
    return genMessageVectors(longMessages, digestBits, options);
}

}  // namespace kat
