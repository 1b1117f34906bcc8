// The curve hash composed from OpenSSL's binary-field and elliptic-curve
// calls: an independent reference for the tests and benchmarks.
//
// It shares no code with field/, curve/ or hash/ and does not depend on the
// word width. Integers live in BIGNUMs, point recovery is OpenSSL's
// compressed-coordinate decoding, the running sum and k * G come from the
// library's group law on sect283r1, sect409r1 and sect571r1.
//
// Result codes follow the hash interface: 0 success, 1 failure (a search
// counter ran out, OpenSSL reported an error, or more input came after a
// partial byte), 2 unsupported digest length.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace curvehash::reference {

// One computation, fed in pieces like Init / Update / Final.
class ReferenceHash {
public:
    ReferenceHash();
    ~ReferenceHash();
    ReferenceHash(const ReferenceHash&) = delete;
    ReferenceHash& operator=(const ReferenceHash&) = delete;

    // Start a message with 224, 256, 384 or 512 digest bits.
    int init(int digestBits);

    // Append dataBits message bits (most significant bit of each byte
    // first). A bit count that is not a multiple of 8 ends the message: its
    // last bits are the top bits of the byte behind the whole bytes.
    int update(const unsigned char* message, std::uint64_t dataBits);

    // Write digestBits / 8 bytes. If `acceptedCounters` is given, it
    // receives the search counter accepted for every block, the checksum
    // block last (low 64 bits of each counter).
    int final(unsigned char* digest, std::vector<std::uint64_t>* acceptedCounters = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The whole computation in one call.
int referenceHash(int digestBits, const unsigned char* message, std::uint64_t dataBits,
                  unsigned char* digest, std::vector<std::uint64_t>* acceptedCounters = nullptr);

}  // namespace curvehash::reference
