// Fuzz target of the hash interface: Init / Update / Final against Hash.
//
// Input layout (every field is optional; a short input ends it early):
//   byte 0      digest length: bits 0-2 pick 224, 256, 384, 512 (values 0-5),
//               a raw 32-bit length from the next four bytes (6) or a
//               near-miss from invalidLengths (7, index in bits 3-7)
//   flags       bits 0-2: message bits in a final partial byte (0-7)
//               bit 3: after the partial-byte piece, one more Update, which
//                      must be refused without changing the state
//               bit 4: Init the spent state again and hash once more
//               bit 5: start the bit counter just below 2^128
//               bit 6: also compare 224 and 256 bits (digest tails)
//               bit 7: make that Update one whole block (otherwise: a
//                      partial byte for an odd cut count, else no bits)
//   cut count   value mod 17: how many piece lengths follow
//   cuts        one byte each: the whole-byte lengths of the first pieces;
//               what is left after them is the last piece
//   message     the rest; with a partial byte its last byte carries it
//
// Every message piece and every digest lives in a heap buffer of exactly its
// size, so AddressSanitizer reports any read or write past them.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "hash/hash_interface.h"

namespace {

using curvehash::BAD_HASHLEN;
using curvehash::DataLength;
using curvehash::FAIL;
using curvehash::HashState;
using curvehash::SUCCESS;
using curvehash::fuzzing::Input;

[[noreturn]] void fault(const char* what, int digestBits, DataLength dataBits) {
    std::fprintf(stderr, "hash interface fault: %s (digest length %d, %llu message bits)\n", what,
                 digestBits, static_cast<unsigned long long>(dataBits));
    std::abort();
}

#define EXPECT(condition, what) \
    do { \
        if (!(condition)) fault(what, digestBits, dataBits); \
    } while (0)

// Lengths next to the accepted ones, at the edges of int, and values that
// a truncation to 8 or 16 bits would turn into an accepted length.
constexpr int invalidLengths[] = {
    0,    1,    -1,   8,    160,  223,       225,     255,     257,     383,    385,
    511,  513,  1024, -224, -256, INT_MIN,   INT_MAX, 0x100E0, 0x10100, 0x180, INT_MIN + 224,
    192,  320,  448,  576,  28,   32,        48,      64,
};

int validLength(unsigned selector) {
    constexpr int lengths[] = {224, 256, 384, 512};
    return lengths[selector % 4];
}

bool isValidLength(int digestBits) {
    return digestBits == 224 || digestBits == 256 || digestBits == 384 || digestBits == 512;
}

// A heap copy of exactly `size` bytes (a zero-size allocation for 0).
std::unique_ptr<unsigned char[]> exactCopy(const unsigned char* bytes, std::size_t size) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size]);
    if (size > 0) std::memcpy(copy.get(), bytes, size);
    return copy;
}

// One piece for Update: its bytes in an exact buffer and its bit count.
struct Piece {
    std::unique_ptr<unsigned char[]> bytes;
    DataLength bits;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};

    const std::uint8_t selector = in.byte();
    int digestBits;
    if (selector % 8 < 6) {
        digestBits = validLength(selector % 8);
    } else if (selector % 8 == 6) {
        std::uint32_t raw = 0;
        for (int i = 0; i < 4; ++i) raw = raw << 8 | in.byte();
        digestBits = static_cast<int>(raw);
    } else {
        digestBits = invalidLengths[(selector >> 3) % std::size(invalidLengths)];
    }

    const std::uint8_t flags = in.byte();
    const unsigned cutCount = in.byte() % 17;
    std::vector<std::size_t> cuts;
    for (unsigned i = 0; i < cutCount && !in.empty(); ++i) cuts.push_back(in.byte());

    const unsigned char* message = data + in.next;
    const std::size_t messageBytes = in.empty() ? 0 : size - in.next;
    const unsigned trailing = messageBytes > 0 ? flags % 8 : 0;
    const std::size_t wholeBytes = trailing != 0 ? messageBytes - 1 : messageBytes;
    const DataLength dataBits = 8 * static_cast<DataLength>(wholeBytes) + trailing;
    const auto whole = exactCopy(message, messageBytes);

    if (!isValidLength(digestBits)) {
        // Refused before the message or the digest is touched: the message
        // given here has no bytes at all, the digest buffer must keep its
        // pattern.
        unsigned char digest[80];
        std::memset(digest, 0x5A, sizeof digest);
        const auto nothing = exactCopy(message, 0);
        EXPECT(curvehash::Hash(digestBits, nothing.get(), dataBits, digest) == BAD_HASHLEN,
               "Hash accepted an unsupported digest length");
        for (unsigned char b : digest) EXPECT(b == 0x5A, "Hash wrote the digest of an unsupported length");
        HashState state;
        EXPECT(curvehash::Init(&state, digestBits) == BAD_HASHLEN, "Init accepted an unsupported digest length");
        return 0;
    }

    const std::size_t digestBytes = static_cast<std::size_t>(digestBits / 8);
    std::unique_ptr<unsigned char[]> expected(new unsigned char[digestBytes]);
    EXPECT(curvehash::Hash(digestBits, whole.get(), dataBits, expected.get()) == SUCCESS, "Hash failed");

    // The message in pieces: the cuts, then the rest with the partial byte.
    std::vector<Piece> pieces;
    std::size_t offset = 0;
    for (std::size_t cut : cuts) {
        const std::size_t bytes = std::min(cut, wholeBytes - offset);
        pieces.push_back({exactCopy(message + offset, bytes), 8 * static_cast<DataLength>(bytes)});
        offset += bytes;
    }
    pieces.push_back({exactCopy(message + offset, messageBytes - offset),
                      8 * static_cast<DataLength>(wholeBytes - offset) + trailing});

    HashState state;
    std::memset(&state, 0xA5, sizeof state);  // Init must clear what it needs
    EXPECT(curvehash::Init(&state, digestBits) == SUCCESS, "Init refused a supported digest length");

    if (flags & 0x20) {
        // Just below the end of the 128-bit bit counter: the Update whose
        // bits pass 2^128 - 1 returns 2 before it absorbs anything; the
        // ones before it succeed.
        const DataLength headroom = 8 * static_cast<DataLength>(cuts.empty() ? 0 : cuts.front());
        state.bitCount[0] = ~DataLength{0} - headroom;
        state.bitCount[1] = ~DataLength{0};
        DataLength total = 0;
        for (const Piece& piece : pieces) {
            const std::uint64_t blocksBefore = state.blockCount[0];
            const auto bufferedBefore = state.bufferedBytes;
            const int result = curvehash::Update(&state, piece.bytes.get(), piece.bits);
            total += piece.bits;
            if (total > headroom) {
                EXPECT(result == BAD_HASHLEN, "Update did not report the bit counter's overflow");
                EXPECT(state.blockCount[0] == blocksBefore && state.bufferedBytes == bufferedBefore,
                       "Update absorbed bytes although the bit counter overflowed");
                return 0;
            }
            EXPECT(result == SUCCESS, "Update failed below the bit counter's limit");
        }
        return 0;
    }

    for (const Piece& piece : pieces)
        EXPECT(curvehash::Update(&state, piece.bytes.get(), piece.bits) == SUCCESS, "Update failed");

    if (trailing != 0 && (flags & 0x08)) {
        // An Update after the partial byte is out of order: FAIL, and the
        // state stays as it was, so Final still gives the message's digest.
        HashState before;
        std::memcpy(&before, &state, sizeof state);
        // A whole block, another partial byte, or nothing at all.
        std::size_t extraBytes = 0;
        DataLength extraBits = 0;
        if (flags & 0x80) {
            extraBytes = std::min<std::size_t>(state.blockBytes, messageBytes);
            extraBits = 8 * static_cast<DataLength>(extraBytes);
        } else if (cutCount % 2 != 0) {
            extraBytes = 1;
            extraBits = trailing;
        }
        const auto extra = exactCopy(message, extraBytes);
        EXPECT(curvehash::Update(&state, extra.get(), extraBits) == FAIL, "Update after a partial byte was accepted");
        EXPECT(std::memcmp(&before, &state, sizeof state) == 0, "a refused Update changed the state");
    }

    std::unique_ptr<unsigned char[]> digest(new unsigned char[digestBytes]);
    EXPECT(curvehash::Final(&state, digest.get()) == SUCCESS, "Final failed");
    EXPECT(std::memcmp(digest.get(), expected.get(), digestBytes) == 0,
           "Init/Update/Final and Hash disagree");

    if (flags & 0x10) {
        // A spent state serves a new message after a new Init.
        EXPECT(curvehash::Init(&state, digestBits) == SUCCESS, "Init on a spent state failed");
        EXPECT(curvehash::Update(&state, whole.get(), dataBits) == SUCCESS, "Update on a renewed state failed");
        EXPECT(curvehash::Final(&state, digest.get()) == SUCCESS, "Final on a renewed state failed");
        EXPECT(std::memcmp(digest.get(), expected.get(), digestBytes) == 0,
               "a renewed state gives another digest");
    }

    if (trailing != 0) {
        // Bits behind the last message bit do not count.
        const auto flipped = exactCopy(message, messageBytes);
        flipped[messageBytes - 1] ^= static_cast<unsigned char>(0xFFu >> trailing);
        EXPECT(curvehash::Hash(digestBits, flipped.get(), dataBits, digest.get()) == SUCCESS, "Hash failed");
        EXPECT(std::memcmp(digest.get(), expected.get(), digestBytes) == 0,
               "bits behind the last message bit changed the digest");
    }

    if ((flags & 0x40) && (digestBits == 224 || digestBits == 256)) {
        // 224 and 256 bits take the low bytes of one integer.
        const int other = digestBits == 224 ? 256 : 224;
        std::unique_ptr<unsigned char[]> otherDigest(new unsigned char[other / 8]);
        EXPECT(curvehash::Hash(other, whole.get(), dataBits, otherDigest.get()) == SUCCESS, "Hash failed");
        const unsigned char* tail224 = digestBits == 224 ? expected.get() : otherDigest.get();
        const unsigned char* full256 = digestBits == 224 ? otherDigest.get() : expected.get();
        EXPECT(std::memcmp(tail224, full256 + 4, 28) == 0, "the 224-bit digest is not the tail of the 256-bit one");
    }
    return 0;
}
