// The published worked examples of the curve hash and small hex helpers,
// shared by the tests of the OpenSSL reference and of the hash itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace curvehash::examples {

// Two digits make one byte: "616263" becomes 61 62 63. A last unpaired digit is dropped, and a
// pair that starts with no hex digit makes std::stoi throw.
inline std::vector<unsigned char> fromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    // Written as i + 1 < size, not i < size - 1, since the unsigned size of an empty string would
    // wrap around.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string toHex(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        // High half first: C8 gives digits[12] = 'C', then digits[8] = '8'. Upper case matters, as
        // the tests compare the result with the stored digests as strings.
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// The bytes 00 01 02 ... (count - 1).
inline std::vector<unsigned char> countingBytes(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    // The cast keeps the low 8 bits, so beyond 256 bytes the values start again at 00.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

// The table below fills these members by position, so their order must match its rows.
struct OneShotExample {
    int digestBits;
    std::vector<unsigned char> message;
    // Counts bits, not bytes, and may end inside the last byte: C0 with 2 bits is the message 11.
    std::uint64_t dataBits;
    std::vector<std::uint64_t> acceptedCounters;  // per block, the checksum block last
    std::string digest;
};

inline const std::vector<OneShotExample>& oneShotExamples() {
    // Built once, on the first call, so the returned reference stays valid for later callers. An
    // empty message still has two counters, its one block and the checksum block; the 168-bit
    // message has three. For the empty message the 224-bit digest is the 256-bit one without its
    // first 8 hex digits.
    static const std::vector<OneShotExample> examples = {
        {224, {}, 0, {5, 5}, "C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4"},
        {256, {}, 0, {5, 5}, "AC160817C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4"},
        {224, fromHex("616263"), 24, {3, 1}, "1E77CBA613E3FFC0559FBD9F05656CB194EFADA12E4E6838C4E8EC72"},
        {224, fromHex("C0"), 2, {5, 13}, "1D6F757C15908D5FF669C58AB2940CBF8F707F2B42BF9E0BF832761F"},
        {224, countingBytes(21), 168, {1, 1, 1}, "1C56D9937FDFF64CDDEAE4DA97335C625F1B3E67316644AF072732FB"},
        {384, {}, 0, {1, 1},
         "BD946B4998EBC6C45F55F4E575B1A5E167803F4995125BFF881C27359351377BD323B7CE42D62C1C8173D465C554DA34"},
        {384, fromHex("616263"), 24, {1, 7},
         "1DFE0173491DA4EB9DD6D07AD232BC8A53C4E3950A230AC99E4F8FD8292BE92194B13942B8DAE3E279D6B7255D6BC623"},
        {512, {}, 0, {5, 5},
         "757AB7847F7A720FA639B6E8CBA29EB135C2A9586DC8BC8B99CD5444AA69113D5112147ED12C1E7BB8C9FDEDFC0BA560"
         "312C6E15E40B901A53881F3CDCFE4156"},
    };
    return examples;
}

// Init, two Updates of 512 bits over the bytes 00 ... 3F, Final.
struct TwoUpdateExample {
    int digestBits;
    std::string digest;
};

inline const std::vector<TwoUpdateExample>& twoUpdateExamples() {
    static const std::vector<TwoUpdateExample> examples = {
        {224, "7DCEAA1266FCCB5ABECF749B0A047FABFA341D14B577E0E670731E64"},
        {384,
         "A4E0C656913CB803E5363C943B99CC78B704F6ED2F9BB54122C385191553C8F6940D42C352AB5E2DC428F22BCA78F213"},
    };
    return examples;
}

// Digest length and bit count together tell the rows of oneShotExamples apart, so a failure trace
// names a single example.
inline std::string describe(const OneShotExample& example) {
    return std::to_string(example.digestBits) + "-bit digest of " + std::to_string(example.dataBits) +
           " message bits";
}

}  // namespace curvehash::examples
