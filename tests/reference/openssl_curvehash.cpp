// The curve hash on OpenSSL: message blocks become curve points by
// compressed-coordinate decoding, the library's group law sums them, and the
// final step adds (x(S) >> 1) * G.
#include "reference/openssl_curvehash.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>

#include <array>
#include <cstring>

namespace curvehash::reference {
namespace {

struct ParameterSet {
    int digestBits;
    int curveNid;
    std::size_t blockBytes;
    std::size_t counterBytes;  // width of the search counter and the index field
};

constexpr std::array<ParameterSet, 4> parameterSets{{
    {224, NID_sect283r1, 16, 8},
    {256, NID_sect283r1, 16, 8},
    {384, NID_sect409r1, 24, 8},
    {512, NID_sect571r1, 32, 16},
}};

// Big-endian bytes of a 128-bit value (high, low) into `width` bytes (8 or 16).
void putBigEndian(unsigned char* out, std::size_t width, std::uint64_t high, std::uint64_t low) {
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t bitPos = 8 * (width - 1 - i);
        out[i] = bitPos >= 64 ? static_cast<unsigned char>(high >> (bitPos - 64))
                              : static_cast<unsigned char>(low >> bitPos);
    }
}

}  // namespace

struct ReferenceHash::Impl {
    ParameterSet params{};
    EC_GROUP* group = nullptr;
    BN_CTX* ctx = BN_CTX_new();
    EC_POINT* sum = nullptr;
    EC_POINT* point = nullptr;
    BIGNUM* x = BN_new();
    BIGNUM* y = BN_new();

    std::vector<unsigned char> pending;          // bytes of the block being collected
    std::array<unsigned char, 32> checksum{};    // exclusive-or of all blocks
    std::uint64_t blockIndex[2] = {0, 0};        // low, high
    std::uint64_t bitCount[2] = {0, 0};          // low, high
    unsigned trailingBits = 0;
    unsigned char trailingByte = 0;
    bool broken = false;                         // an absorption already failed
    std::vector<std::uint64_t> counters;

    ~Impl() { release(); BN_free(x); BN_free(y); BN_CTX_free(ctx); }

    void release() {
        EC_POINT_free(point);
        EC_POINT_free(sum);
        EC_GROUP_free(group);
        point = sum = nullptr;
        group = nullptr;
    }

    // Find the first odd counter at which block + index + counter is the
    // x-coordinate of a curve point; add that point into the sum.
    int absorbCandidate(const unsigned char* block, std::uint64_t indexHigh, std::uint64_t indexLow) {
        const std::size_t L = params.blockBytes, c = params.counterBytes;
        unsigned char bytes[32 + 16 + 16];
        std::memcpy(bytes, block, L);
        putBigEndian(bytes + L, c, indexHigh, indexLow);
        const int choiceBit = block[0] >> 7;
        // The counter is kept in 64 bits in both widths; 2^63 refusals in a
        // row never happen, so the 128-bit counter's high half stays 0.
        for (std::uint64_t s = 1; s != 0; s += 2) {
            putBigEndian(bytes + L + c, c, 0, s);
            if (!BN_bin2bn(bytes, static_cast<int>(L + 2 * c), x)) return 1;
            if (EC_POINT_set_compressed_coordinates(group, point, x, choiceBit, ctx) == 1) {
                counters.push_back(s);
                return EC_POINT_add(group, sum, sum, point, ctx) == 1 ? 0 : 1;
            }
            const unsigned long err = ERR_peek_last_error();
            const bool refused = ERR_GET_LIB(err) == ERR_LIB_EC &&
                                 ERR_GET_REASON(err) == EC_R_INVALID_COMPRESSED_POINT;
            ERR_clear_error();
            if (!refused) return 1;
        }
        return 1;
    }

    int absorbBlock(const unsigned char* block) {
        for (std::size_t i = 0; i < params.blockBytes; ++i) checksum[i] ^= block[i];
        const int result = absorbCandidate(block, blockIndex[1], blockIndex[0]);
        if (++blockIndex[0] == 0) {
            if (params.counterBytes == 8 || ++blockIndex[1] == 0) return 1;
        }
        return result;
    }

    // x-coordinate of P into `out`, 0 for the point at infinity.
    bool affineX(const EC_POINT* P, BIGNUM* out) {
        if (EC_POINT_is_at_infinity(group, P)) {
            BN_zero(out);
            return true;
        }
        return EC_POINT_get_affine_coordinates(group, P, out, y, ctx) == 1;
    }
};

ReferenceHash::ReferenceHash() : impl_(std::make_unique<Impl>()) {}
ReferenceHash::~ReferenceHash() = default;

int ReferenceHash::init(int digestBits) {
    Impl& s = *impl_;
    const ParameterSet* found = nullptr;
    for (const ParameterSet& p : parameterSets)
        if (p.digestBits == digestBits) found = &p;
    if (!found) return 2;
    s.release();
    s.params = *found;
    s.group = EC_GROUP_new_by_curve_name(found->curveNid);
    if (!s.group) return 1;
    s.sum = EC_POINT_new(s.group);
    s.point = EC_POINT_new(s.group);
    if (!s.sum || !s.point || !EC_POINT_set_to_infinity(s.group, s.sum)) return 1;
    s.pending.clear();
    s.pending.reserve(found->blockBytes);
    s.checksum.fill(0);
    s.blockIndex[0] = s.blockIndex[1] = 0;
    s.bitCount[0] = s.bitCount[1] = 0;
    s.trailingBits = 0;
    s.broken = false;
    s.counters.clear();
    return 0;
}

int ReferenceHash::update(const unsigned char* message, std::uint64_t dataBits) {
    Impl& s = *impl_;
    if (s.trailingBits != 0 || s.broken) return 1;
    s.bitCount[0] += dataBits;
    if (s.bitCount[0] < dataBits && ++s.bitCount[1] == 0) return 2;
    const std::uint64_t wholeBytes = dataBits / 8;
    for (std::uint64_t i = 0; i < wholeBytes; ++i) {
        s.pending.push_back(message[i]);
        if (s.pending.size() == s.params.blockBytes) {
            if (s.absorbBlock(s.pending.data()) != 0) {
                s.broken = true;
                return 1;
            }
            s.pending.clear();
        }
    }
    s.trailingBits = static_cast<unsigned>(dataBits % 8);
    if (s.trailingBits != 0) s.trailingByte = message[wholeBytes];
    return 0;
}

int ReferenceHash::final(unsigned char* digest, std::vector<std::uint64_t>* acceptedCounters) {
    Impl& s = *impl_;
    if (s.broken) return 1;
    const unsigned r = s.trailingBits;
    // Keep the r message bits, set the bit behind them, clear the rest.
    const unsigned char padByte =
        r == 0 ? 0x80 : static_cast<unsigned char>((s.trailingByte & (0xFF << (8 - r))) | (0x80 >> r));
    s.pending.push_back(padByte);
    s.pending.resize(s.params.blockBytes, 0);
    if (s.absorbBlock(s.pending.data()) != 0) return 1;

    // The checksum block is tagged with the bit length (its low 64 bits when
    // the index field is 64 bits wide).
    const std::uint64_t tagHigh = s.params.counterBytes == 8 ? 0 : s.bitCount[1];
    if (s.absorbCandidate(s.checksum.data(), tagHigh, s.bitCount[0]) != 0) return 1;

    BIGNUM* k = BN_new();
    EC_POINT* kG = EC_POINT_new(s.group);
    bool ok = k && kG && s.affineX(s.sum, k) && BN_rshift1(k, k) &&
              EC_POINT_mul(s.group, kG, k, nullptr, nullptr, s.ctx) == 1 &&
              EC_POINT_add(s.group, s.sum, s.sum, kG, s.ctx) == 1 && s.affineX(s.sum, s.x) &&
              BN_rshift1(s.x, s.x);
    const int digestBytes = s.params.digestBits / 8;
    if (ok && BN_num_bits(s.x) > 8 * digestBytes) ok = BN_mask_bits(s.x, 8 * digestBytes) == 1;
    unsigned char out[64];
    if (ok) ok = BN_bn2binpad(s.x, out, digestBytes) == digestBytes;
    EC_POINT_free(kG);
    BN_free(k);
    if (!ok) return 1;
    std::memcpy(digest, out, static_cast<std::size_t>(digestBytes));
    if (acceptedCounters) *acceptedCounters = s.counters;
    return 0;
}

int referenceHash(int digestBits, const unsigned char* message, std::uint64_t dataBits,
                  unsigned char* digest, std::vector<std::uint64_t>* acceptedCounters) {
    ReferenceHash hash;
    if (int r = hash.init(digestBits); r != 0) return r;
    if (int r = hash.update(message, dataBits); r != 0) return r;
    return hash.final(digest, acceptedCounters);
}

}  // namespace curvehash::reference
