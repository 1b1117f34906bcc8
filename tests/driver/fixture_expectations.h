// What the fixtures in fixtures/ hold, and the result files they must give.
//
// Digests come from the published worked examples of the curve hash where
// one exists for the message and digest length, otherwise from Hash (the
// driver's dependency, not its code).
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "driver_test_support.h"

namespace kat::test {

// Keeps a second copy of what the template files hold and builds from it the full text of each
// result file, for comparison byte by byte. Short and long vectors go through vectorLines and
// digestOf, which prefers a published digest; the extremely-long and Monte Carlo texts are
// computed with Hash directly. The values here and the files in the fixtures folder must change
// together, or the expected texts no longer describe the input.
inline const fs::path fixturesDir = DRIVER_FIXTURES_DIR;
inline const char* const templateNames[] = {"ShortMsgKAT.txt", "LongMsgKAT.txt", "ExtremelyLongMsgKAT.txt",
                                             "MonteCarlo.txt"};

inline void copyFixtures(const fs::path& folder) {
    for (const char* name : templateNames) {
        // Overwriting lets a test restore templates in a folder already in use. A missing fixture
        // or folder throws, which fails the test at once.
        fs::copy_file(fixturesDir / name, folder / name, fs::copy_options::overwrite_existing);
    }
}

// These lines pass from the template into each result file, below the line with the file's name.
// The text ends in a newline, so one more "\n" behind it makes a blank line.
inline const std::string headerValues = "# Algorithm Name: curve hash fixture\n# Principal Submitter: driver tests\n";

// The hex covers whole bytes even when fewer bits count: 2 bits are shown as "C0", and an empty
// message as "00".
struct FixtureVector {
    int bits;
    std::string message;  // as the result file shows it
};

// The order is that of the result file, which is not sorted by length. In the "0ABC" entry an odd
// number of digits gains a zero in front and the letters become uppercase.
inline const std::vector<FixtureVector> fixtureShortVectors = {
    {0, "00"}, {24, "616263"}, {2, "C0"}, {168, "000102030405060708090A0B0C0D0E0F1011121314"},
    {16, "0ABC"},  // the template gives "abc"
    {1, "80"},
};

// The fixture's long message: 257 bytes, byte i = (7 i + 3) mod 256.
inline std::string fixtureLongMessage() {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 257; ++i) {
        bytes.push_back(static_cast<unsigned char>((7 * i + 3) % 256));
    }
    return toHex(bytes.data(), bytes.size());
}

// 2051 bits are 256 whole bytes and 3 bits of the 257th, yet the result file shows that last byte
// in full.
inline const std::vector<FixtureVector> fixtureLongVectors = {{24, "616263"}, {2051, fixtureLongMessage()}};

// Must stay 64 characters long: the repeated-text test passes its length as the literal 512 bits.
inline const std::string fixtureText = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno";
inline constexpr int fixtureRepeat = 3;

// The fixture's seed: 128 bytes, byte i = (255 - 5 i) mod 256.
inline std::string fixtureSeed() {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 128; ++i) {
        // The remainder of a negative number is negative or zero in C++, hence the added 256 and
        // the second remainder. For i = 52 the difference is -5, which becomes 251.
        bytes.push_back(static_cast<unsigned char>(((255 - 5 * i) % 256 + 256) % 256));
    }
    return toHex(bytes.data(), bytes.size());
}

// Digest of a message given as hex, of `bits` bits.
inline std::string digestOf(int digestBits, int bits, const std::string& messageHex) {
    // The key is digest bits, message bits and the hex exactly as the result file shows it, so a
    // different case or padding misses the entry and falls through to Hash.
    static const std::map<std::tuple<int, int, std::string>, std::string> published = {
        {{224, 0, "00"}, "C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4"},
        {{256, 0, "00"}, "AC160817C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4"},
        {{384, 0, "00"}, "BD946B4998EBC6C45F55F4E575B1A5E167803F4995125BFF881C27359351377BD323B7CE42D62C1C8173D465C554DA34"},
        {{224, 24, "616263"}, "1E77CBA613E3FFC0559FBD9F05656CB194EFADA12E4E6838C4E8EC72"},
        {{384, 24, "616263"}, "1DFE0173491DA4EB9DD6D07AD232BC8A53C4E3950A230AC99E4F8FD8292BE92194B13942B8DAE3E279D6B7255D6BC623"},
        {{224, 2, "C0"}, "1D6F757C15908D5FF669C58AB2940CBF8F707F2B42BF9E0BF832761F"},
        {{224, 168, "000102030405060708090A0B0C0D0E0F1011121314"},
         "1C56D9937FDFF64CDDEAE4DA97335C625F1B3E67316644AF072732FB"},
    };
    if (const auto known = published.find({digestBits, bits, messageHex}); known != published.end()) {
        return known->second;
    }
    // Reached, for example, for "616263" at 256 bits, which has no entry above. fromHex drops a
    // last unpaired digit, so the hex must have an even number of them.
    return hashHex(digestBits, fromHex(messageHex), static_cast<std::uint64_t>(bits));
}

// The tag brings its own dot: "64." gives "ShortMsgKAT_224.64.txt", and an empty tag gives
// "ShortMsgKAT_224.txt".
inline std::string resultName(const char* stem, int digestBits, const char* tag) {
    return std::string(stem) + "_" + std::to_string(digestBits) + "." + tag + "txt";
}

// Adds no blank line of its own, because the short and long files space their vectors differently.
inline std::string vectorLines(int digestBits, const FixtureVector& v) {
    return "Len = " + std::to_string(v.bits) + "\nMsg = " + v.message + "\nMD = " +
           digestOf(digestBits, v.bits, v.message) + "\n";
}

inline std::string expectedShortFile(int digestBits, const char* tag) {
    std::string text = "# " + resultName("ShortMsgKAT", digestBits, tag) + "\n" + headerValues;
    for (const FixtureVector& v : fixtureShortVectors) {
        // In the short file a blank line precedes each vector, the first included.
        text += '\n';
        text += vectorLines(digestBits, v);
    }
    return text;
}

inline std::string expectedLongFile(int digestBits, const char* tag) {
    // The long file has a single blank line, after the header; its vectors follow one another
    // directly.
    std::string text = "# " + resultName("LongMsgKAT", digestBits, tag) + "\n" + headerValues + "\n";
    for (const FixtureVector& v : fixtureLongVectors) {
        text += vectorLines(digestBits, v);
    }
    return text;
}

inline std::string expectedExtremelyLongFile(int digestBits, const char* tag) {
    std::string message;
    for (int i = 0; i < fixtureRepeat; ++i) {
        message += fixtureText;
    }
    // The whole message, 3 times 64 bytes, is hashed in one call of 1536 bits, so the expected
    // digest does not rest on how the program splits the repetitions.
    const std::vector<unsigned char> bytes(message.begin(), message.end());
    return "# " + resultName("ExtremelyLongMsgKAT", digestBits, tag) + "\n" + headerValues +
           "\nRepeat = " + std::to_string(fixtureRepeat) + "\nText = " + fixtureText +
           "\nMD = " + hashHex(digestBits, bytes, 8 * bytes.size()) + "\n";
}

// The Monte Carlo chain rebuilt with Hash: each message is the last digest
// followed by the message before it without its last d bytes.
inline std::string expectedMonteCarloFile(int digestBits, const char* tag, const std::string& seedHex, int inner,
                                          int outer) {
    std::string text = "# " + resultName("MonteCarlo", digestBits, tag) + "\n" + headerValues + "\nSeed = " +
                       seedHex + "\n";
    std::vector<unsigned char> message = fromHex(seedHex);
    const std::size_t d = static_cast<std::size_t>(digestBits / 8);
    // Declared outside both loops because the line written after each inner loop shows that loop's
    // last digest.
    unsigned char digest[64] = {};
    for (int j = 0; j < outer; ++j) {
        for (int i = 0; i < inner; ++i) {
            // Reads 1024 bits, so the seed must be 128 bytes long. Each step keeps that length: at
            // 224 bits, 28 digest bytes are followed by the first 100 bytes of the old message.
            curvehash::Hash(digestBits, message.data(), 1024, digest);
            std::vector<unsigned char> next(digest, digest + d);
            next.insert(next.end(), message.begin(), message.end() - static_cast<std::ptrdiff_t>(d));
            // Replaced only after the old bytes have been copied into next. The message is not
            // reset between outer rounds, so round j carries on where the one before ended.
            message = next;
        }
        text += "\nj = " + std::to_string(j) + "\nMD = " + toHex(digest, d) + "\n";
    }
    return text;
}

}  // namespace kat::test
