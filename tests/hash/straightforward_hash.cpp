// One block at a time: candidate x, pointFromX until accepted, pointAdd.
#include "straightforward_hash.h"

#include <cstring>

namespace curvehash::hashtest {
namespace {

// A candidate x holds, from the low end, the search counter, the index and the block, and
// counterWords is the width of each of the first two. At 384 bits that makes 64 + 64 + 192 = 320
// bits, below the curve's field degree of 409.
struct Parameters {
    std::size_t blockBytes, counterWords;
    const CurveParams* curve;
};

bool parametersOf(int digestBits, Parameters* out) {
    switch (digestBits) {
        case 224:
        case 256: *out = {16, 64 / wordBits, &curveB283}; return true;
        case 384: *out = {24, 64 / wordBits, &curveB409}; return true;
        case 512: *out = {32, 128 / wordBits, &curveB571}; return true;
        default: return false;
    }
}

// The big-endian integer of `bytes`, least significant Word first.
void blockInteger(const unsigned char* bytes, std::size_t count, Word* out) {
    // The caller reuses its buffer and the bytes are ORed in, so Words left from the previous
    // block must go first.
    for (std::size_t j = 0; j < count * 8 / wordBits; ++j) out[j] = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bit = 8 * (count - 1 - i);
        out[bit / wordBits] |= Word{bytes[i]} << (bit % wordBits);
    }
}

class Absorber {
public:
    Absorber(const Parameters& p, std::vector<std::uint64_t>* counters) : p_(p), counters_(counters) {}

    // The point of the block `block` (converted, blockBytes * 8 / W Words)
    // under `index` (128 bits, low half first), added into the sum.
    bool absorb(const Word* block, const std::uint64_t index[2]) {
        Point candidate{};
        Word* x = candidate.x.data();
        const std::size_t cw = p_.counterWords;
        x[0] = 1;
        // With 32-bit Words, j = 1 takes the high half of index[0]; when the field is 64 bits
        // wide, index[1] is never read.
        for (std::size_t j = 0; j < cw; ++j)
            x[cw + j] = static_cast<Word>(index[j * wordBits / 64] >> (j * wordBits % 64));
        for (std::size_t j = 0; j < p_.blockBytes * 8 / wordBits; ++j) x[2 * cw + j] = block[j];
        // A nonzero result refuses the candidate. The counter starts at 1 and steps by 2, so it
        // stays odd; a sum smaller than what was added shows a wrap, and the carry moves to the
        // next Word. A carry out of the top counter Word would spill into the index field, so the
        // search fails instead.
        while (pointFromX(&candidate, p_.curve) != 0) {
            Word carry = 2;
            for (std::size_t j = 0; j < cw && carry != 0; ++j) {
                x[j] += carry;
                carry = x[j] < carry ? 1 : 0;
            }
            if (carry != 0) return false;
        }
        if (counters_ != nullptr) {
            std::uint64_t counter = 0;
            for (std::size_t j = 0; j < 64 / wordBits; ++j) counter |= std::uint64_t{x[j]} << (j * wordBits);
            counters_->push_back(counter);
        }
        pointAdd(&sum_, &sum_, &candidate, p_.curve);
        return true;
    }

    const Point& sum() const { return sum_; }

private:
    Parameters p_;
    std::vector<std::uint64_t>* counters_;
    Point sum_{};
};

// Going upwards reads value[j + 1] before it is itself shifted; the top Word takes in a zero.
void shiftRight(Word* value, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j)
        value[j] = (value[j] >> 1) | (j + 1 < n ? value[j + 1] << (wordBits - 1) : 0);
}

}  // namespace

// On false the digest is left unwritten, though counters of blocks already accepted may have been
// appended. With dataBits 0 the message is never read.
bool straightforwardHash(int digestBits, const unsigned char* message, std::uint64_t dataBits,
                         unsigned char* digest, std::vector<std::uint64_t>* acceptedCounters) {
    Parameters p;
    if (!parametersOf(digestBits, &p)) return false;
    Absorber absorber(p, acceptedCounters);
    const std::size_t n = p.blockBytes * 8 / wordBits;
    Word checksum[256 / wordBits] = {};
    Word block[256 / wordBits];
    std::uint64_t index[2] = {0, 0};

    const std::uint64_t wholeBytes = dataBits / 8;
    std::uint64_t offset = 0;
    for (; offset + p.blockBytes <= wholeBytes; offset += p.blockBytes) {
        blockInteger(message + offset, p.blockBytes, block);
        for (std::size_t j = 0; j < n; ++j) checksum[j] ^= block[j];
        if (!absorber.absorb(block, index)) return false;
        // The padded block thus gets the number of whole blocks as its index.
        ++index[0];
    }
    // The padded last block: the rest of the whole bytes, the partial byte
    // with the bit behind its message bits set (or 0x80), zeros.
    unsigned char last[32] = {};
    const std::size_t rest = static_cast<std::size_t>(wholeBytes - offset);
    if (rest > 0) std::memcpy(last, message + offset, rest);
    const unsigned r = static_cast<unsigned>(dataBits % 8);
    // For r = 3 the mask 0xFF00 >> 3 has low byte 0xE0, keeping the top three bits, and 0x80 >> 3
    // sets 0x10 behind them. The byte at wholeBytes is read only when r is not 0, as otherwise it
    // lies past the message.
    last[rest] = r == 0 ? 0x80
                        : static_cast<unsigned char>((message[wholeBytes] & (0xFF00u >> r)) | (0x80u >> r));
    blockInteger(last, p.blockBytes, block);
    for (std::size_t j = 0; j < n; ++j) checksum[j] ^= block[j];
    if (!absorber.absorb(block, index)) return false;
    const std::uint64_t lengthTag[2] = {dataBits, 0};
    // The checksum must already include the padded block; it is tagged with the message's bit
    // length in place of a block index.
    if (!absorber.absorb(checksum, lengthTag)) return false;

    // T = S + (x(S) >> 1) G; the digest is the low bytes of x(T) >> 1.
    const std::size_t k = p.curve->wordCount;
    Point S = absorber.sum();
    FieldElement scalar = S.x;
    shiftRight(scalar.data(), k);
    Point kG;
    fixedBaseMul(&kG, k, scalar.data(), p.curve);
    Point T;
    pointAdd(&T, &S, &kG, p.curve);
    shiftRight(T.x.data(), k);
    // Lengths 224 and 256 share all parameters, so the shorter digest is the last 28 bytes of the
    // longer.
    const std::size_t digestBytes = static_cast<std::size_t>(digestBits / 8);
    for (std::size_t i = 0; i < digestBytes; ++i) {
        const std::size_t bit = 8 * (digestBytes - 1 - i);
        digest[i] = static_cast<unsigned char>(T.x[bit / wordBits] >> (bit % wordBits));
    }
    return true;
}

}  // namespace curvehash::hashtest
