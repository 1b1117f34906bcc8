// Fuzz target of the C interface's partials: fuzzed 200-byte partials given
// to curvehash_partial_merge, curvehash_resume and curvehash_partial_info.
//
// Whatever one of them accepts must be a partial the library could have
// written, told here by a model of the byte form written apart from the
// library's own checks: the tag, a supported digest length, a block count
// below 2^64 (224 to 384 bits) or of fewer than 2^128 message bits (512), a
// checksum no longer than a block, reduced coordinates, and a sum that is
// the point at infinity or a curve point whose x has trace 1 (the point at
// infinity and a zero checksum for no blocks). The converse holds too: what
// the model accepts, all three calls accept. An accepted partial merged
// with the neutral partial is unchanged, and a merge of two accepted
// partials is accepted again unless the counts pass the limit.
//
// Input layout:
//   byte 0      bits 0-1: digest length of the genuine partial (224, 256,
//               384, 512); bit 2: take the candidate's 200 bytes raw from
//               the input instead of mutating the genuine partial
//   byte 1      the genuine partial's first block
//   byte 2      its message length in blocks (value mod 16)
//   raw mode:   200 bytes (zeros past the end of the input)
//   otherwise:  the message's bytes, then mutations of 3 bytes (op, a, b):
//               op mod 5 = 0: byte a mod 200 ^= b; 1: count byte 8 + a mod
//               16 = b; 2: the sum plus the 2-torsion point (0, sqrt b);
//               3: the sum negated; 4: count halves set to 2^64 - a, b
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "curve/curve.h"
#include "curvehash.h"
#include "field/field.h"
#include "fuzz/fuzz_input.h"
#include "hash/parameter_sets.h"

namespace {

using curvehash::CurveParams;
using curvehash::FieldElement;
using curvehash::fuzzing::Input;
using curvehash::Word;
using curvehash::wordBits;

constexpr std::size_t countAt = 8, checksumAt = 24, xAt = 56, yAt = 128, coordinateBytes = 72;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "partial fault: %s\n", what);
    std::abort();
}

#define EXPECT(condition, what) \
    do { \
        if (!(condition)) fault(what); \
    } while (0)

std::uint64_t littleEndian(const unsigned char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
    return value;
}

void putLittleEndian(unsigned char* bytes, std::uint64_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

FieldElement elementOf(const unsigned char* bytes) {
    FieldElement element{};
    for (std::size_t j = 0; j < element.size(); ++j) element[j] = static_cast<Word>(littleEndian(bytes + j * sizeof(Word), sizeof(Word)));
    return element;
}

void putElement(unsigned char* bytes, const FieldElement& element) {
    for (std::size_t j = 0; j < element.size(); ++j) putLittleEndian(bytes + j * sizeof(Word), element[j], sizeof(Word));
}

bool zeroBytes(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// No bit at m or above in a coordinate's 72 bytes.
bool reducedBytes(const unsigned char* bytes, unsigned m) {
    return (bytes[m / 8] >> (m % 8)) == 0 && zeroBytes(bytes + m / 8 + 1, coordinateBytes - m / 8 - 1);
}

// x + x^2 + x^4 + ... + x^(2^(m-1)), the trace, from squarings alone.
bool traceIsOne(const FieldElement& x, const CurveParams* curve) {
    const unsigned m = curvehash::fieldDegree(curve->field);
    FieldElement power = x, sum{};
    for (unsigned i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < curve->wordCount; ++j) sum[j] ^= power[j];
        curvehash::fieldSquare(power.data(), curve->field, power.data());
    }
    // The trace is 0 or 1: the sum is the constant.
    for (std::size_t j = 1; j < curve->wordCount; ++j)
        if (sum[j] != 0) fault("a trace that is not a constant");
    return sum[0] == 1;
}

// y^2 + x y = x^3 + x^2 + b (a = 1 on all three curves).
bool onCurve(const FieldElement& x, const FieldElement& y, const CurveParams* curve) {
    FieldElement x2{}, x3{}, y2{}, xy{};
    curvehash::fieldSquare(x2.data(), curve->field, x.data());
    curvehash::fieldMul(x3.data(), curve->field, x2.data(), x.data());
    curvehash::fieldSquare(y2.data(), curve->field, y.data());
    curvehash::fieldMul(xy.data(), curve->field, x.data(), y.data());
    for (std::size_t j = 0; j < curve->wordCount; ++j)
        if ((y2[j] ^ xy[j]) != (x3[j] ^ x2[j] ^ curve->b[j])) return false;
    return true;
}

// The model: could the library have written these bytes?
bool couldHaveWritten(const curvehash_partial& p) {
    const unsigned char* b = p.bytes;
    if (std::memcmp(b, "CHP1", 4) != 0) return false;
    const std::uint64_t digestBits = littleEndian(b + 4, 4);
    if (digestBits != 224 && digestBits != 256 && digestBits != 384 && digestBits != 512) return false;
    const curvehash::ParameterSet* row = curvehash::parameterSetOf(static_cast<int>(digestBits));
    const std::size_t blockBytes = digestBits == 384 ? 24 : digestBits == 512 ? 32 : 16;
    const std::uint64_t low = littleEndian(b + countAt, 8), high = littleEndian(b + countAt + 8, 8);
    // 224 to 384: a 64-bit block index, so fewer than 2^64 blocks; 512: 256
    // bits a block, so fewer than 2^120 blocks keep the bits below 2^128.
    if (digestBits != 512 ? high != 0 : (high >> 56) != 0) return false;
    if (!zeroBytes(b + checksumAt + blockBytes, 32 - blockBytes)) return false;
    const CurveParams* curve = row->curve;
    const unsigned m = curvehash::fieldDegree(curve->field);
    if (!reducedBytes(b + xAt, m) || !reducedBytes(b + yAt, m)) return false;
    const bool infinity = zeroBytes(b + xAt, 2 * coordinateBytes);
    if (low == 0 && high == 0) return infinity && zeroBytes(b + checksumAt, 32);
    if (infinity) return true;
    const FieldElement x = elementOf(b + xAt), y = elementOf(b + yAt);
    return onCurve(x, y, curve) && traceIsOne(x, curve);
}

unsigned digestBitsOf(const curvehash_partial& p) { return static_cast<unsigned>(littleEndian(p.bytes + 4, 4)); }

// Merge, resume and info on `candidate` agree with the model; true when accepted.
bool checkCandidate(const curvehash_partial& candidate) {
    const bool valid = couldHaveWritten(candidate);
    const unsigned bits = digestBitsOf(candidate);
    curvehash_partial neutral;
    if (curvehash_partial_neutral(&neutral, bits) != CURVEHASH_OK)
        EXPECT(curvehash_partial_neutral(&neutral, 256) == CURVEHASH_OK, "no neutral partial at 256 bits");

    curvehash_partial merged = neutral;
    const int intoNeutral = curvehash_partial_merge(&merged, &candidate);
    EXPECT((intoNeutral == CURVEHASH_OK) == valid, "merge into the neutral partial disagrees with the model");
    EXPECT(std::memcmp(&merged, valid ? &candidate : &neutral, sizeof merged) == 0,
           "merging with the neutral partial changed something");
    merged = candidate;
    const int withNeutral = curvehash_partial_merge(&merged, &neutral);
    EXPECT((withNeutral == CURVEHASH_OK) == valid, "merge of the neutral partial disagrees with the model");
    EXPECT(std::memcmp(&merged, &candidate, sizeof merged) == 0, "a merge changed a partial it refused or kept");

    static curvehash_state state;
    EXPECT((curvehash_resume(&state, &candidate) == CURVEHASH_OK) == valid, "resume disagrees with the model");
    EXPECT(valid || curvehash_update(&state, "", 0) == CURVEHASH_FAIL, "a refused resume left a usable state");

    unsigned infoBits = 0;
    std::uint64_t count[2] = {0, 0};
    EXPECT((curvehash_partial_info(&candidate, &infoBits, count) == CURVEHASH_OK) == valid,
           "info disagrees with the model");
    if (valid) {
        EXPECT(infoBits == bits && count[0] == littleEndian(candidate.bytes + countAt, 8) &&
                   count[1] == littleEndian(candidate.bytes + countAt + 8, 8),
               "info read another length or count");
    }
    return valid;
}

// The 2-torsion point (0, sqrt b), sqrt b = b^(2^(m-1)), added to the sum,
// or the sum negated (x, x + y), in the partial's bytes; the curve of its
// own digest length, or nothing for an unsupported one.
void transformSum(curvehash_partial& p, bool addTorsion) {
    const curvehash::ParameterSet* row = curvehash::parameterSetOf(static_cast<int>(digestBitsOf(p)));
    if (row == nullptr) return;
    const CurveParams* curve = row->curve;
    const unsigned m = curvehash::fieldDegree(curve->field);
    if (!reducedBytes(p.bytes + xAt, m) || !reducedBytes(p.bytes + yAt, m)) return;
    curvehash::Point sum{elementOf(p.bytes + xAt), elementOf(p.bytes + yAt)};
    if (addTorsion) {
        curvehash::Point torsion{};
        std::memcpy(torsion.y.data(), curve->b, curve->wordCount * sizeof(Word));
        for (unsigned i = 1; i < m; ++i) curvehash::fieldSquare(torsion.y.data(), curve->field, torsion.y.data());
        curvehash::pointAdd(&sum, &sum, &torsion, curve);
    } else {
        for (std::size_t j = 0; j < curve->wordCount; ++j) sum.y[j] ^= sum.x[j];
    }
    putElement(p.bytes + xAt, sum.x);
    putElement(p.bytes + yAt, sum.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    const std::uint8_t mode = in.byte();
    constexpr unsigned lengths[] = {224, 256, 384, 512};
    const unsigned digestBits = lengths[mode % 4];
    const std::uint64_t firstBlock = in.byte();
    const std::size_t blocks = in.byte() % 16;
    const std::size_t blockBytes = digestBits == 384 ? 24 : digestBits == 512 ? 32 : 16;

    // A genuine partial of the input's next bytes.
    unsigned char message[16 * 32] = {};
    const bool raw = (mode & 4) != 0;
    if (!raw)
        for (std::size_t i = 0; i < blocks * blockBytes && !in.empty(); ++i) message[i] = in.byte();
    static curvehash_state state;
    curvehash_partial genuine;
    EXPECT(curvehash_partial_init(&state, digestBits, firstBlock) == CURVEHASH_OK &&
               curvehash_update(&state, message, blocks * blockBytes) == CURVEHASH_OK &&
               curvehash_partial_final(&state, &genuine) == CURVEHASH_OK,
           "a genuine range could not be hashed");
    EXPECT(checkCandidate(genuine), "a genuine partial was refused");

    curvehash_partial candidate = genuine;
    if (raw) {
        for (unsigned char& b : candidate.bytes) b = in.byte();
    } else {
        while (!in.empty()) {
            const std::uint8_t op = in.byte(), a = in.byte(), b = in.byte();
            switch (op % 5) {
            case 0: candidate.bytes[a % CURVEHASH_PARTIAL_BYTES] ^= b; break;
            case 1: candidate.bytes[countAt + a % 16] = b; break;
            case 2: transformSum(candidate, true); break;
            case 3: transformSum(candidate, false); break;
            case 4:
                putLittleEndian(candidate.bytes + countAt, 0 - std::uint64_t{a}, 8);
                putLittleEndian(candidate.bytes + countAt + 8, b, 8);
                break;
            }
        }
    }
    if (!checkCandidate(candidate)) return 0;

    // Two accepted partials of one length merge unless their counts pass
    // the limit, and what the merge writes is accepted again.
    if (digestBitsOf(candidate) != digestBits) return 0;
    curvehash_partial merged = candidate;
    if (curvehash_partial_merge(&merged, &genuine) == CURVEHASH_OK) {
        EXPECT(checkCandidate(merged), "a merge wrote a partial that is refused");
    } else {
        const unsigned __int128 sum =
            ((static_cast<unsigned __int128>(littleEndian(candidate.bytes + countAt + 8, 8)) << 64) |
             littleEndian(candidate.bytes + countAt, 8)) +
            blocks;
        const unsigned __int128 limit = digestBits == 512 ? static_cast<unsigned __int128>(1) << 120
                                                          : static_cast<unsigned __int128>(1) << 64;
        EXPECT(sum >= limit, "two valid partials within the limit did not merge");
    }
    return 0;
}
