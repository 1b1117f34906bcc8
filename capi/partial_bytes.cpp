// curvehash_partial <-> PartialResult: fixed offsets, little-endian fields,
// and the checks that keep a damaged or foreign partial out of the curve
// arithmetic.
#include "capi/partial_bytes.h"

#include <cstddef>
#include <cstring>

#include "curve/on_curve.h"
#include "curve/point_words.h"
#include "hash/parameter_sets.h"
#include "hash/partial_counts.h"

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
static_assert(sizeof(PartialResult::checksum) == checksumBytes && sizeof(FieldElement) == coordinateBytes);

// The parameter set of a digest length read from outside, or null.
const ParameterSet* parameterSetOfField(std::uint64_t digestBits) {
    return digestBits <= 512 ? parameterSetOf(static_cast<int>(digestBits)) : nullptr;
}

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

bool bytesAreZero(const unsigned char* bytes, std::size_t count) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < count; ++i) any |= bytes[i];
    return any == 0;
}

// A field element of GF(2^m) in coordinateBytes little-endian bytes: bits m
// and above zero.
bool reduced(const unsigned char* element, unsigned m) {
    const std::size_t top = m / 8;
    return (element[top] >> (m % 8)) == 0 && bytesAreZero(element + top + 1, coordinateBytes - top - 1);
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
    const std::uint64_t digestBits = getLittleEndian(in + digestBitsAt, 4);
    const ParameterSet* row = parameterSetOfField(digestBits);
    if (row == nullptr) return false;
    const CurveParams* curve = row->curve;
    const std::size_t blockBytes = row->blockBytes;
    const unsigned m = fieldDegree(curve->field);
    if (!bytesAreZero(in + checksumAt + blockBytes, checksumBytes - blockBytes)) return false;
    if (!reduced(in + sumXAt, m) || !reduced(in + sumYAt, m)) return false;

    *result = PartialResult{};
    result->digestBits = static_cast<Word>(digestBits);
    result->blockCount[0] = getLittleEndian(in + blockCountAt, 8);
    result->blockCount[1] = getLittleEndian(in + blockCountAt + 8, 8);
    if (!partialBitsFit(result)) return false;
    wordsFromBytes(result->checksum, in + checksumAt, checksumBytes / sizeof(Word));
    wordsFromBytes(result->sum.x.data(), in + sumXAt, fieldElementWords);
    wordsFromBytes(result->sum.y.data(), in + sumYAt, fieldElementWords);
    if (toCount(result->blockCount) == 0)
        return isInfinity(&result->sum, curve->wordCount) && bytesAreZero(in + checksumAt, checksumBytes);
    return pointOnCurve(&result->sum, curve);
}

}  // namespace curvehash
