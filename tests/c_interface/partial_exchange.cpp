// Partials handed from one process to another, as a file: `write FILE`
// writes the partials of three ranges of a fixed message at every digest
// length; `check FILE` reads them in another process (built with the other
// word width), requires the bytes this process gives for the same ranges,
// merges the read ones in reverse order and resumes them to the digest of
// the whole message. Exit status 0 when everything agrees.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "curvehash.h"

namespace {

// The order is part of the file format: the writer appends three partials per length in this
// order, and the checker finds a length's group by its index here.
constexpr unsigned digestLengths[] = {224, 256, 384, 512};
// 2000 bytes are 125 blocks of 16, 83 blocks of 24 with 8 bytes over, or 62 blocks of 32 with 16
// over.
constexpr std::size_t messageBytes = 2000;
// rangeStarts must return one more entry than this, since the last entry ends the last range and
// starts the tail.
constexpr std::size_t rangesPerLength = 3;

unsigned blockBytesOf(unsigned digestBits) { return digestBits == 384 ? 24 : digestBits == 512 ? 32 : 16; }

// Both processes must build the same bytes, so the message depends on nothing but the index. The i
// >> 5 term keeps it from repeating every 256 bytes: byte 0 is 0 and byte 256 is 8.
std::vector<unsigned char> message() {
    std::vector<unsigned char> bytes(messageBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>((i * 97 + (i >> 5)) & 0xFF);
    return bytes;
}

// Blocks [first[r], first[r + 1]) are range r; the rest of the message is the tail.
std::vector<std::uint64_t> rangeStarts(unsigned digestBits) {
    // At 384 bits there are 83 blocks and the bounds are 0, 5, 41 and 82, which gives ranges of 5,
    // 36 and 41 blocks. Ending at blocks - 1 always leaves a tail of at least one block, here 2000
    // - 82 * 24 = 32 bytes.
    const std::uint64_t blocks = messageBytes / blockBytesOf(digestBits);
    return {0, 5, blocks / 2, blocks - 1};
}

bool partialsOf(unsigned digestBits, const std::vector<unsigned char>& bytes, std::vector<curvehash_partial>& out) {
    // Static storage keeps the 64 KiB state off the stack. Each range starts it afresh with
    // partial_init, but the sharing means that two threads must not run this function at once.
    static curvehash_state state;
    const std::vector<std::uint64_t> starts = rangeStarts(digestBits);
    const std::size_t blockBytes = blockBytesOf(digestBits);
    for (std::size_t r = 0; r < rangesPerLength; ++r) {
        curvehash_partial partial;
        // The calls depend on their order, and || stops at the first that fails. The block index
        // tells the state where the range lies in the message. On failure, out keeps the partials
        // of the ranges already done.
        if (curvehash_partial_init(&state, digestBits, starts[r]) != CURVEHASH_OK ||
            curvehash_update(&state, bytes.data() + starts[r] * blockBytes, (starts[r + 1] - starts[r]) * blockBytes) !=
                CURVEHASH_OK ||
            curvehash_partial_final(&state, &partial) != CURVEHASH_OK)
            return false;
        out.push_back(partial);
    }
    return true;
}

// The result of 1 serves callers in two ways: as an exit status to return, or as an amount to add
// to a count of failures.
int fail(const std::string& why) {
    std::fprintf(stderr, "partial_exchange: %s\n", why.c_str());
    return 1;
}

int writePartials(const char* path) {
    const std::vector<unsigned char> bytes = message();
    std::vector<curvehash_partial> partials;
    // All partials are computed before the file is opened, so a hashing failure does not truncate
    // an existing file.
    for (unsigned digestBits : digestLengths)
        if (!partialsOf(digestBits, bytes, partials)) return fail("a range could not be hashed");
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return fail(std::string("cannot write ") + path);
    const bool written = std::fwrite(partials.data(), sizeof(curvehash_partial), partials.size(), file) == partials.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered data may fail to reach the file only at this point.
    return std::fclose(file) == 0 && written ? 0 : fail(std::string("cannot write ") + path);
}

int checkPartials(const char* path) {
    const std::vector<unsigned char> bytes = message();
    std::vector<curvehash_partial> read(rangesPerLength * std::size(digestLengths));
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return fail(std::string("cannot read ") + path);
    const bool complete = std::fread(read.data(), sizeof(curvehash_partial), read.size(), file) == read.size();
    std::fclose(file);
    if (!complete) return fail(std::string("too few partials in ") + path);

    int failures = 0;
    for (std::size_t d = 0; d < std::size(digestLengths); ++d) {
        const unsigned digestBits = digestLengths[d];
        const std::string what = std::to_string(digestBits) + "-bit partials: ";
        // For 384 bits d is 2, so the group is records 6 to 8 of the 12 read.
        const curvehash_partial* theirs = &read[d * rangesPerLength];
        std::vector<curvehash_partial> ours;
        if (!partialsOf(digestBits, bytes, ours)) return fail("a range could not be hashed");
        // Whole records are compared, so a partial may not depend on the word width in a single
        // byte. A difference is counted and the loop goes on, so that one run reports all of them.
        for (std::size_t r = 0; r < rangesPerLength; ++r)
            if (std::memcmp(&ours[r], &theirs[r], sizeof(curvehash_partial)) != 0)
                failures += fail(what + "range " + std::to_string(r) + " has other bytes here");

        curvehash_partial merged = theirs[rangesPerLength - 1];
        // The test happens before the decrement, so r takes the values 1 and 0 and the unsigned
        // index never passes below zero inside the body.
        for (std::size_t r = rangesPerLength - 1; r-- > 0;)
            if (curvehash_partial_merge(&merged, &theirs[r]) != CURVEHASH_OK) return fail(what + "merge refused");
        static curvehash_state state;
        // The ranges cover this many bytes, 82 * 24 = 1968 at 384 bits; the resumed state gets the
        // remaining 32.
        const std::size_t used = rangeStarts(digestBits)[rangesPerLength] * blockBytesOf(digestBits);
        unsigned char resumed[CURVEHASH_MAX_DIGEST_BYTES], whole[CURVEHASH_MAX_DIGEST_BYTES];
        if (curvehash_resume(&state, &merged) != CURVEHASH_OK ||
            curvehash_update(&state, bytes.data() + used, bytes.size() - used) != CURVEHASH_OK ||
            curvehash_final(&state, resumed) != CURVEHASH_OK ||
            curvehash_hash(digestBits, bytes.data(), bytes.size(), whole) != CURVEHASH_OK)
            return fail(what + "resuming or hashing failed");
        // Only digestBits / 8 bytes are compared, as neither buffer was initialised and shorter
        // digests do not fill them.
        if (std::memcmp(resumed, whole, digestBits / 8) != 0) failures += fail(what + "the resumed digest differs");
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

// Status 1 means that the work failed or the bytes disagreed, and 2 that the command line was not
// understood.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) return writePartials(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "check") == 0) return checkPartials(argv[2]);
    std::fprintf(stderr, "usage: partial_exchange write|check FILE\n");
    return 2;
}
