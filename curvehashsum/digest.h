// A digest value of one of the four lengths, and its hexadecimal form.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace curvehashsum {

inline constexpr int defaultDigestBits = 256;

// True for the digest lengths the hash library accepts.
bool isSupportedDigestBits(int digestBits);

// Those lengths for a message: "224, 256, 384 or 512".
std::string supportedDigestBitsText();

struct Digest {
    int bits = 0;
    std::array<unsigned char, 64> bytes{};  // the first bits / 8 are used

    std::span<const unsigned char> view() const { return {bytes.data(), std::size_t(bits / 8)}; }
    bool operator==(const Digest& other) const;
};

// Lowercase hexadecimal, two digits per byte, most significant byte first.
std::string toHex(const Digest& digest);

// The digest written as `hex` (either case) when it has exactly the digit
// count of a supported length; requiredBits 0 accepts any supported length.
std::optional<Digest> parseHexDigest(std::string_view hex, int requiredBits);

}  // namespace curvehashsum
