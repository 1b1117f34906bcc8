// curvehash_partial <-> PartialResult: fixed offsets and little-endian
// fields. Whether the result read is one the library can have written is
// IsValidPartial's to tell (hash/partial.h).
#include "capi/partial_bytes.h"

#include <cstddef>
#include <cstring>

namespace curvehash {
namespace {

constexpr unsigned char formatTag[4] = {'C', 'H', 'P', '1'};

// Offsets and lengths of the fields.
constexpr std::size_t tagAt = 0;
constexpr std::size_t digestBitsAt = 4;
constexpr std::size_t blockCountAt = 8;
constexpr std::size_t checksumAt = 24, checksumBytes = 32;
constexpr std::size_t sumXAt = 56, coordinateBytes = 72;
constexpr std::size_t sumYAt = sumXAt + coordinateBytes;
static_assert(sumYAt + coordinateBytes == CURVEHASH_PARTIAL_BYTES && sizeof(curvehash_partial) == CURVEHASH_PARTIAL_BYTES);
static_assert(sizeof(Word) >= 4, "a Word holds the 32-bit digest length field");
static_assert(sizeof(PartialResult::checksum) == checksumBytes && sizeof(FieldElement) == coordinateBytes);

void putLittleEndian(unsigned char* out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t getLittleEndian(const unsigned char* in, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= std::uint64_t{in[i]} << (8 * i);
    return value;
}

// Words, least significant first, as little-endian bytes: the same string
// in both widths.
void wordsToBytes(unsigned char* out, const Word* words, std::size_t wordCount) {
    for (std::size_t j = 0; j < wordCount; ++j) putLittleEndian(out + j * sizeof(Word), words[j], sizeof(Word));
}

void wordsFromBytes(Word* words, const unsigned char* in, std::size_t wordCount) {
    for (std::size_t j = 0; j < wordCount; ++j) words[j] = static_cast<Word>(getLittleEndian(in + j * sizeof(Word), sizeof(Word)));
}

}  // namespace

void partialToBytes(const PartialResult* result, curvehash_partial* bytes) {
    unsigned char* out = bytes->bytes;
    std::memcpy(out + tagAt, formatTag, sizeof formatTag);
    putLittleEndian(out + digestBitsAt, result->digestBits, 4);
    putLittleEndian(out + blockCountAt, result->blockCount[0], 8);
    putLittleEndian(out + blockCountAt + 8, result->blockCount[1], 8);
    wordsToBytes(out + checksumAt, result->checksum, checksumBytes / sizeof(Word));
    wordsToBytes(out + sumXAt, result->sum.x.data(), fieldElementWords);
    wordsToBytes(out + sumYAt, result->sum.y.data(), fieldElementWords);
}

bool partialFromBytes(const curvehash_partial* bytes, PartialResult* result) {
    const unsigned char* in = bytes->bytes;
    if (std::memcmp(in + tagAt, formatTag, sizeof formatTag) != 0) return false;
    *result = PartialResult{};
    result->digestBits = static_cast<Word>(getLittleEndian(in + digestBitsAt, 4));
    result->blockCount[0] = getLittleEndian(in + blockCountAt, 8);
    result->blockCount[1] = getLittleEndian(in + blockCountAt + 8, 8);
    wordsFromBytes(result->checksum, in + checksumAt, checksumBytes / sizeof(Word));
    wordsFromBytes(result->sum.x.data(), in + sumXAt, fieldElementWords);
    wordsFromBytes(result->sum.y.data(), in + sumYAt, fieldElementWords);
    // Every byte is now in `result`: what the library can have written is
    // the hash's to say.
    return IsValidPartial(result);
}

}  // namespace curvehash
