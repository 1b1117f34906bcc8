// The C interface as a C++ program sees it through libcurvehash.so: digests
// against the published examples and the OpenSSL composition, the refusals
// of its state, copies of a state, and the multi-thread calls.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "c_interface/c_interface_support.h"

namespace {

using namespace capitest;

// Byte i is bits 1 to 8 of seed * 131 + i * (2 * seed + 7). With seed 3 the sums run 393, 406,
// 419, so the bytes are 196, 203, 209. The multiplier is odd, so the pattern repeats only after
// 512 bytes, and the same count and seed give the same message on each call.
Bytes patternBytes(std::size_t count, unsigned seed) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>((seed * 131 + i * (2 * seed + 7)) >> 1);
    return bytes;
}

// The length goes in as whole bytes, so a message that ends inside a byte has to go through
// inPieces instead. The checks are EXPECT because gtest's ASSERT needs a function that returns
// void.
std::string oneShot(unsigned digestBits, const Bytes& message) {
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    EXPECT_EQ(curvehash_hash(digestBits, message.data(), message.size(), digest), CURVEHASH_OK);
    return toHex(digest, digestBits / 8);
}

// Feed `bits` bits of `message` in pieces of the given byte counts (cycled),
// the partial byte, if any, with the last piece.
std::string inPieces(unsigned digestBits, const Bytes& message, std::uint64_t bits,
                     const std::vector<std::size_t>& pieceBytes) {
    auto state = newState();
    EXPECT_EQ(curvehash_init(state.get(), digestBits), CURVEHASH_OK);
    const std::size_t wholeBytes = bits / 8;
    // The offset drives the loop, so pieceBytes must be non-empty and hold a size above zero, or
    // the loop would not end. For 197 bits and cuts 5, 16, 1, 31, 24 there are 24 whole bytes:
    // they go in as 5, 16, 1 and then 2, the 31 being trimmed to what is left. The remaining 5
    // bits come from byte 24.
    std::size_t offset = 0;
    for (std::size_t i = 0; offset < wholeBytes; ++i) {
        const std::size_t piece = std::min(pieceBytes[i % pieceBytes.size()], wholeBytes - offset);
        EXPECT_EQ(curvehash_update(state.get(), message.data() + offset, piece), CURVEHASH_OK);
        offset += piece;
    }
    // This call is made for whole-byte messages too, with a count of 0, when the pointer may stand
    // one past the end of the data. It has to follow the whole bytes, since a partial byte ends
    // the message.
    EXPECT_EQ(curvehash_update_bits(state.get(), message.data() + offset, bits % 8), CURVEHASH_OK);
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_OK);
    return toHex(digest, digestBits / 8);
}

TEST(CInterface, GivesThePublishedDigests) {
    for (const auto& example : curvehash::examples::oneShotExamples()) {
        SCOPED_TRACE(curvehash::examples::describe(example));
        const auto bits = static_cast<unsigned>(example.digestBits);
        // The one-shot call counts bytes, so examples that end inside a byte are checked through
        // the state calls alone.
        if (example.dataBits % 8 == 0) {
            EXPECT_EQ(oneShot(bits, example.message), example.digest);
        }
        // One byte per update makes each block build up over many calls.
        EXPECT_EQ(inPieces(bits, example.message, example.dataBits, {1}), example.digest);
    }
    // Two pieces of the bytes 00 ... 3F.
    Bytes twice(128);
    // The 64 values 00 to 3F stand in the buffer twice, so inPieces can walk straight through 128
    // bytes. Cut at 64, its 1024 bits make exactly two byte updates with the same content.
    for (std::size_t i = 0; i < twice.size(); ++i) twice[i] = static_cast<unsigned char>(i % 64);
    for (const auto& example : curvehash::examples::twoUpdateExamples()) {
        EXPECT_EQ(inPieces(static_cast<unsigned>(example.digestBits), twice, 1024, {64}), example.digest);
    }
}

TEST(CInterface, AgreesWithTheReferenceForAnyCutAndBitLength) {
    // Around the block lengths (16, 24, 32 bytes) and off byte boundaries.
    const std::uint64_t bitLengths[] = {1, 7, 127, 128, 129, 8 * 24 + 5, 8 * 32 - 1, 8 * 65 + 3};
    // The cuts are cycled, and their mix of sizes below, at and above a block makes pieces start
    // and end at varying places within blocks.
    const std::vector<std::size_t> cuts = {5, 16, 1, 31, 24};
    for (unsigned digestBits : digestLengths) {
        for (std::uint64_t bits : bitLengths) {
            SCOPED_TRACE(std::to_string(digestBits) + "-bit digest of " + std::to_string(bits) + " bits");
            // The byte count is rounded up: 129 bits need 17 bytes. The bits past the length keep
            // their pattern values instead of being cleared. Using the length as the seed gives
            // each length its own message.
            const auto message = patternBytes((bits + 7) / 8, static_cast<unsigned>(bits));
            const std::string expected = referenceDigest(digestBits, message, bits);
            EXPECT_EQ(inPieces(digestBits, message, bits, cuts), expected);
            // Of the lengths above only 128 is a whole number of bytes, so that is where the
            // one-shot call joins the comparison.
            if (bits % 8 == 0) {
                EXPECT_EQ(oneShot(digestBits, message), expected);
            }
        }
    }
}

TEST(CInterface, RefusesUnsupportedDigestLengths) {
    // Besides neighbours of the supported lengths, the list ends with values that a signed
    // conversion could confuse: 0u - 224u wraps to 2^32 - 224 where unsigned has 32 bits, which
    // has the bit pattern of -224.
    const unsigned lengths[] = {0, 1, 160, 223, 225, 255, 257, 383, 511, 513, 1024, UINT_MAX, 0u - 224u};
    auto state = newState();
    for (unsigned digestBits : lengths) {
        SCOPED_TRACE(digestBits);
        unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
        // The fill is a marker: the loop at the end of the body finds it in all bytes only if none
        // of the refused calls wrote to the digest.
        std::memset(digest, 0xA5, sizeof digest);
        EXPECT_EQ(curvehash_hash(digestBits, "abc", 3, digest), CURVEHASH_BAD_LENGTH);
        EXPECT_EQ(curvehash_hash_parallel(digestBits, "abc", 3, digest, 4), CURVEHASH_BAD_LENGTH);
        // A refused init must not leave a usable state behind, so the update and the final that
        // follow have to fail as well. They return the general failure code, not the one for a bad
        // length.
        EXPECT_EQ(curvehash_init(state.get(), digestBits), CURVEHASH_BAD_LENGTH);
        EXPECT_EQ(curvehash_update(state.get(), "abc", 3), CURVEHASH_FAIL);
        EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_FAIL);
        for (unsigned char byte : digest) ASSERT_EQ(byte, 0xA5);
    }
}

TEST(CInterface, StateRefusesCallsOutOfOrder) {
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    auto state = newState();

    // newState already value-initialises the object. The memset spells out the condition under
    // test: a state of zero bytes must be refused by both update and final.
    std::memset(state.get(), 0, sizeof *state);  // never initialised
    EXPECT_EQ(curvehash_update(state.get(), "abc", 3), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_FAIL);

    ASSERT_EQ(curvehash_init(state.get(), 224), CURVEHASH_OK);
    ASSERT_EQ(curvehash_update(state.get(), "abc", 3), CURVEHASH_OK);
    ASSERT_EQ(curvehash_final(state.get(), digest), CURVEHASH_OK);
    // 28 is 224 / 8, the digest bytes in use at this length; the rest of the buffer is not
    // compared.
    EXPECT_EQ(toHex(digest, 28), "1E77CBA613E3FFC0559FBD9F05656CB194EFADA12E4E6838C4E8EC72");
    EXPECT_EQ(curvehash_update(state.get(), "abc", 3), CURVEHASH_FAIL);  // spent
    EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_FAIL);

    // A partial byte ends the message; more input retires the state.
    ASSERT_EQ(curvehash_init(state.get(), 224), CURVEHASH_OK);
    ASSERT_EQ(curvehash_update_bits(state.get(), "\xC0", 2), CURVEHASH_OK);
    // Even an empty piece is refused after a partial byte, so it is the call that counts and not
    // the number of bytes. The refusal lasts: the final below fails too, although no data was
    // added.
    EXPECT_EQ(curvehash_update(state.get(), "", 0), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_FAIL);

    // A new init makes any state usable again.
    ASSERT_EQ(curvehash_init(state.get(), 224), CURVEHASH_OK);
    ASSERT_EQ(curvehash_update_bits(state.get(), "\xC0", 2), CURVEHASH_OK);
    ASSERT_EQ(curvehash_final(state.get(), digest), CURVEHASH_OK);
    // This is the same two-bit message as before, now finished without the extra update, which
    // shows that init cleared the retired state.
    EXPECT_EQ(toHex(digest, 28), "1D6F757C15908D5FF669C58AB2940CBF8F707F2B42BF9E0BF832761F");
}

TEST(CInterface, NullPointers) {
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    auto state = newState();
    EXPECT_EQ(curvehash_init(nullptr, 256), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_update(nullptr, "abc", 3), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_final(nullptr, digest), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_hash(224, "abc", 3, nullptr), CURVEHASH_FAIL);
    // A null message is refused here because its length is 3; further down the same null with
    // length 0 is hashed as the empty message.
    EXPECT_EQ(curvehash_hash(224, nullptr, 3, digest), CURVEHASH_FAIL);

    // No data is fine for an empty piece, and so is an empty message.
    ASSERT_EQ(curvehash_init(state.get(), 224), CURVEHASH_OK);
    EXPECT_EQ(curvehash_update(state.get(), nullptr, 0), CURVEHASH_OK);
    EXPECT_EQ(curvehash_update_bits(state.get(), nullptr, 0), CURVEHASH_OK);
    ASSERT_EQ(curvehash_final(state.get(), digest), CURVEHASH_OK);
    EXPECT_EQ(toHex(digest, 28), "C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4");
    ASSERT_EQ(curvehash_hash(224, nullptr, 0, digest), CURVEHASH_OK);
    EXPECT_EQ(toHex(digest, 28), "C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4");

    ASSERT_EQ(curvehash_init(state.get(), 224), CURVEHASH_OK);
    // Null data with a non-zero count retires the state, so the final after it fails despite its
    // valid digest pointer.
    EXPECT_EQ(curvehash_update(state.get(), nullptr, 3), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_FAIL);
    ASSERT_EQ(curvehash_init(state.get(), 224), CURVEHASH_OK);
    // A final without an output buffer uses up the state: calling again with a proper buffer does
    // not recover the digest, and a new init is needed.
    EXPECT_EQ(curvehash_final(state.get(), nullptr), CURVEHASH_FAIL);
    EXPECT_EQ(curvehash_final(state.get(), digest), CURVEHASH_FAIL);
}

TEST(CInterface, CopiedStateGoesOnIndependently) {
    const auto message = patternBytes(100, 3);
    for (unsigned digestBits : digestLengths) {
        SCOPED_TRACE(digestBits);
        auto state = newState();
        auto copy = newState();
        ASSERT_EQ(curvehash_init(state.get(), digestBits), CURVEHASH_OK);
        // 37 bytes are no whole number of blocks at any length: 2 * 16 + 5, 24 + 13 or 32 + 5. The
        // copy is therefore taken in the middle of a block, when the state also has to carry the
        // bytes still waiting.
        ASSERT_EQ(curvehash_update(state.get(), message.data(), 37), CURVEHASH_OK);
        // A plain byte copy has to be enough. A state that pointed into itself or owned memory
        // elsewhere would fail here, as the original is carried on and finished before the copy is
        // touched.
        std::memcpy(copy.get(), state.get(), sizeof *state);

        unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
        ASSERT_EQ(curvehash_update(state.get(), message.data() + 37, 63), CURVEHASH_OK);
        ASSERT_EQ(curvehash_final(state.get(), digest), CURVEHASH_OK);
        EXPECT_EQ(toHex(digest, digestBits / 8), oneShot(digestBits, message));

        // The copy saw 37 bytes, so its digest is that of the prefix, whatever was fed to the
        // original since.
        ASSERT_EQ(curvehash_final(copy.get(), digest), CURVEHASH_OK);
        EXPECT_EQ(toHex(digest, digestBits / 8),
                  oneShot(digestBits, Bytes(message.begin(), message.begin() + 37)));
    }
}

TEST(CInterface, MultiThreadCallsMatchTheOneThreadCalls) {
    // Long enough to be split over the threads, and not a whole number of
    // blocks.
    const auto message = patternBytes(40037, 11);
    for (unsigned digestBits : {224u, 512u}) {
        const std::string expected = oneShot(digestBits, message);
        // A thread count of 0 is accepted like the others and must give the same digest.
        for (unsigned threads : {0u, 1u, 2u, 7u}) {
            SCOPED_TRACE(std::to_string(digestBits) + " bits, " + std::to_string(threads) + " threads");
            unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
            ASSERT_EQ(curvehash_hash_parallel(digestBits, message.data(), message.size(), digest, threads),
                      CURVEHASH_OK);
            EXPECT_EQ(toHex(digest, digestBits / 8), expected);

            auto state = newState();
            ASSERT_EQ(curvehash_init(state.get(), digestBits), CURVEHASH_OK);
            // 1001 bytes leave 9 over at both block sizes (62 * 16 + 9, 31 * 32 + 9), so the
            // second parallel call has to complete a block that the first one began.
            ASSERT_EQ(curvehash_update_parallel(state.get(), message.data(), 1001, threads), CURVEHASH_OK);
            ASSERT_EQ(curvehash_update_parallel(state.get(), message.data() + 1001, message.size() - 1001, threads),
                      CURVEHASH_OK);
            ASSERT_EQ(curvehash_final(state.get(), digest), CURVEHASH_OK);
            EXPECT_EQ(toHex(digest, digestBits / 8), expected);
        }
    }
}

TEST(CInterface, VersionMatchesTheHeader) {
    // The function answers from the library while the macro was compiled into this test, so a
    // library loaded with another header version shows up here. The second check keeps the
    // header's string equal to its three numbers joined by dots.
    EXPECT_STREQ(curvehash_version(), CURVEHASH_VERSION_STRING);
    EXPECT_EQ(std::string(CURVEHASH_VERSION_STRING), std::to_string(CURVEHASH_VERSION_MAJOR) + "." +
                                                         std::to_string(CURVEHASH_VERSION_MINOR) + "." +
                                                         std::to_string(CURVEHASH_VERSION_PATCH));
}

}  // namespace
