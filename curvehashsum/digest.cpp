/*
 * Converts digests to and from hexadecimal and compares them; the hash library's list of lengths
 * decides, for the parser and the message text alike, which sizes are valid.
 */
#include "curvehashsum/digest.h"

#include <algorithm>

#include "hash/hash_interface.h"

namespace curvehashsum {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool isSupportedDigestBits(int digestBits) {
    return std::ranges::find(curvehash::supportedDigestBits, digestBits) !=
           std::end(curvehash::supportedDigestBits);
}

std::string supportedDigestBitsText() {
    const auto& lengths = curvehash::supportedDigestBits;
    const std::size_t count = std::size(lengths);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) text += i + 1 == count ? " or " : ", ";
        text += std::to_string(lengths[i]);
    }
    return text;
}

bool Digest::operator==(const Digest& other) const {
    // Bytes past bits / 8 are left out of the comparison.
    return bits == other.bits && std::ranges::equal(view(), other.view());
}

std::string toHex(const Digest& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.view().size() * 2);
    for (unsigned char byte : digest.view()) {
        // High half first: 0xA7 becomes "a7".
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

std::optional<Digest> parseHexDigest(std::string_view hex, int requiredBits) {
    // Four bits per digit: 64 digits give 256. An odd count gives no multiple of 8 and so no
    // supported length, which keeps hex[i + 1] below in range.
    const int bits = int(hex.size()) * 4;
    if (!isSupportedDigestBits(bits) || (requiredBits != 0 && bits != requiredBits)) {
        return std::nullopt;
    }
    Digest digest;
    digest.bits = bits;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        // A -1 from hexValue must be caught before the shift, or it would end up in the byte.
        if (high < 0 || low < 0) return std::nullopt;
        digest.bytes[i / 2] = static_cast<unsigned char>(high << 4 | low);
    }
    return digest;
}

}  // namespace curvehashsum
