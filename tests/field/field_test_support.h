// Helpers shared by the field and curve tests: the three fields, random
// elements, and conversion between Word arrays and OpenSSL BIGNUMs, which
// serve as the independent reference.
//
// Elements are built from bytes, not Words, so that a given seed yields the
// same elements in both word widths.
#pragma once

#include <openssl/bn.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "field/field_id.h"
#include "field/word.h"
#include "field_path_support.h"

namespace curvehash::test {

struct BignumFree {
    void operator()(BIGNUM* value) const { BN_free(value); }
};
struct BnCtxFree {
    void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;
using BnContext = std::unique_ptr<BN_CTX, BnCtxFree>;

inline Bignum newBignum() { return Bignum(BN_new()); }
inline BnContext newBnContext() { return BnContext(BN_CTX_new()); }

// One of the three fields. `exponents` lists the exponents of f in
// decreasing order, ending with -1, as OpenSSL's *_arr functions take them.
struct FieldCase {
    const char* name;
    FieldId id;
    unsigned m;
    std::size_t wordCount;
    std::array<int, 6> exponents;
};

inline const std::array<FieldCase, 3> fieldCases = {{
    {"B283", FieldId::b283, 283, wordCount283, {283, 12, 7, 5, 0, -1}},
    {"B409", FieldId::b409, 409, wordCount409, {409, 87, 0, -1, -1, -1}},
    {"B571", FieldId::b571, 571, wordCount571, {571, 10, 5, 2, 0, -1}},
}};

inline std::ostream& operator<<(std::ostream& os, const FieldCase& field) { return os << field.name; }

// Names a (FieldPath, FieldCase) test parameter, as in "clmul256_B409".
struct PathAndFieldName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return pathParamName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    }
};

// Fills the Words at and above an element's word count, so that a test can
// see that they are neither read nor written.
inline constexpr Word canaryWord = static_cast<Word>(0xA5C3A5C3A5C3A5C3ull);

inline void fillAbove(Word* value, std::size_t wordCount, std::size_t storageWords, Word fill = canaryWord) {
    for (std::size_t i = wordCount; i < storageWords; ++i) value[i] = fill;
}

inline bool canaryIntact(const Word* value, std::size_t wordCount, std::size_t storageWords,
                         Word fill = canaryWord) {
    for (std::size_t i = wordCount; i < storageWords; ++i)
        if (value[i] != fill) return false;
    return true;
}

// Words from a little-endian byte string; Words past the bytes are zero.
inline void wordsFromBytes(Word* out, std::size_t wordCount, const std::uint8_t* bytes, std::size_t byteCount) {
    constexpr std::size_t bytesPerWord = wordBits / 8;
    for (std::size_t w = 0; w < wordCount; ++w) {
        Word value = 0;
        for (std::size_t b = 0; b < bytesPerWord; ++b) {
            const std::size_t index = w * bytesPerWord + b;
            if (index < byteCount) value |= Word{bytes[index]} << (8 * b);
        }
        out[w] = value;
    }
}

inline std::vector<std::uint8_t> bytesFromWords(const Word* value, std::size_t wordCount) {
    std::vector<std::uint8_t> bytes(wordCount * (wordBits / 8));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(value[i / (wordBits / 8)] >> (8 * (i % (wordBits / 8))));
    return bytes;
}

inline Bignum toBignum(const Word* value, std::size_t wordCount) {
    const std::vector<std::uint8_t> bytes = bytesFromWords(value, wordCount);
    return Bignum(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

// The first wordCount Words of the result hold `value` (which must fit);
// the Words above hold `fill`.
inline FieldElement fromBignum(const BIGNUM* value, std::size_t wordCount, Word fill = canaryWord) {
    std::vector<std::uint8_t> bytes(wordCount * (wordBits / 8));
    FieldElement out{};
    if (BN_bn2lebinpad(value, bytes.data(), static_cast<int>(bytes.size())) < 0) {
        out.fill(~Word{0});  // does not fit: an element no comparison accepts
        return out;
    }
    wordsFromBytes(out.data(), wordCount, bytes.data(), bytes.size());
    fillAbove(out.data(), wordCount, out.size(), fill);
    return out;
}

// The element x^exponent, canary above the word count.
inline FieldElement monomial(const FieldCase& field, unsigned exponent) {
    FieldElement out{};
    out[exponent / wordBits] = Word{1} << (exponent % wordBits);
    fillAbove(out.data(), field.wordCount, out.size());
    return out;
}

// The element whose bits lo .. hi - 1 are set (hi at most m), canary above
// the word count.
inline FieldElement bitRange(const FieldCase& field, unsigned lo, unsigned hi) {
    FieldElement out{};
    for (unsigned i = lo; i < hi; ++i) out[i / wordBits] |= Word{1} << (i % wordBits);
    fillAbove(out.data(), field.wordCount, out.size());
    return out;
}

// A uniformly random reduced element, canary above the word count.
inline FieldElement randomElement(std::mt19937_64& rng, const FieldCase& field) {
    std::vector<std::uint8_t> bytes((field.m + 7) / 8);
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t draw = rng();
        for (std::size_t b = 0; b < 8 && i + b < bytes.size(); ++b)
            bytes[i + b] = static_cast<std::uint8_t>(draw >> (8 * b));
    }
    bytes.back() &= static_cast<std::uint8_t>(0xFFu >> (8 * bytes.size() - field.m));
    FieldElement out{};
    wordsFromBytes(out.data(), field.wordCount, bytes.data(), bytes.size());
    fillAbove(out.data(), field.wordCount, out.size());
    return out;
}

// The values that reach the edges of the representation: 0, 1, x, x^(m-1)
// and the element with all m bits set.
inline std::vector<FieldElement> edgeElements(const FieldCase& field) {
    FieldElement allOnes{};
    for (unsigned i = 0; i < field.m; ++i) allOnes[i / wordBits] |= Word{1} << (i % wordBits);
    fillAbove(allOnes.data(), field.wordCount, allOnes.size());
    FieldElement zero{};
    fillAbove(zero.data(), field.wordCount, zero.size());
    return {zero, monomial(field, 0), monomial(field, 1), monomial(field, field.m - 1), allOnes};
}

// f in the field's word count.
inline FieldElement polyOf(const FieldCase& field) {
    FieldElement out{};
    for (int e : field.exponents) {
        if (e < 0) break;
        out[static_cast<unsigned>(e) / wordBits] |= Word{1} << (static_cast<unsigned>(e) % wordBits);
    }
    fillAbove(out.data(), field.wordCount, out.size());
    return out;
}

// The first wordCount Words in hexadecimal, most significant Word first:
// comparable and readable in a failure message.
inline std::string hexWords(const Word* value, std::size_t wordCount) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t w = wordCount; w-- > 0;) {
        for (int shift = static_cast<int>(wordBits) - 4; shift >= 0; shift -= 4)
            text += digits[(value[w] >> shift) & 0xF];
        if (w != 0) text += ' ';
    }
    return text;
}

// OpenSSL's results, as elements of the field (canary above the word count).
inline FieldElement referenceMul(const FieldCase& field, const Word* a, const Word* b, BN_CTX* ctx) {
    Bignum result = newBignum();
    BN_GF2m_mod_mul_arr(result.get(), toBignum(a, field.wordCount).get(), toBignum(b, field.wordCount).get(),
                        field.exponents.data(), ctx);
    return fromBignum(result.get(), field.wordCount);
}

inline FieldElement referenceSquare(const FieldCase& field, const Word* a, BN_CTX* ctx) {
    Bignum result = newBignum();
    BN_GF2m_mod_sqr_arr(result.get(), toBignum(a, field.wordCount).get(), field.exponents.data(), ctx);
    return fromBignum(result.get(), field.wordCount);
}

// Zero maps to zero, as for fieldInvert.
inline FieldElement referenceInvert(const FieldCase& field, const Word* a, BN_CTX* ctx) {
    Bignum value = toBignum(a, field.wordCount);
    Bignum result = newBignum();
    if (BN_is_zero(value.get())) {
        BN_zero(result.get());
    } else {
        BN_GF2m_mod_inv_arr(result.get(), value.get(), field.exponents.data(), ctx);
    }
    return fromBignum(result.get(), field.wordCount);
}

// Sum of v^(2^(step * j)) for j = 0 to terms - 1, with OpenSSL's squaring.
inline Bignum sumOfRepeatedSquares(const FieldCase& field, const BIGNUM* v, int terms, int step, BN_CTX* ctx) {
    Bignum power(BN_dup(v));
    Bignum sum(BN_dup(v));
    for (int j = 1; j < terms; ++j) {
        for (int s = 0; s < step; ++s) BN_GF2m_mod_sqr_arr(power.get(), power.get(), field.exponents.data(), ctx);
        BN_GF2m_add(sum.get(), sum.get(), power.get());
    }
    return sum;
}

// Tr(v) = v + v^2 + ... + v^(2^(m-1)) from its definition: 0 or 1.
inline int referenceTrace(const FieldCase& field, const Word* value, BN_CTX* ctx) {
    Bignum trace = sumOfRepeatedSquares(field, toBignum(value, field.wordCount).get(), static_cast<int>(field.m), 1, ctx);
    if (BN_is_zero(trace.get())) return 0;
    return BN_is_one(trace.get()) ? 1 : -1;  // -1: not a trace at all
}

// H(v) = v + v^4 + ... + v^(4^n), n = (m - 1) / 2, from its definition.
inline FieldElement referenceHalfTrace(const FieldCase& field, const Word* value, BN_CTX* ctx) {
    const int terms = static_cast<int>((field.m - 1) / 2 + 1);
    Bignum h = sumOfRepeatedSquares(field, toBignum(value, field.wordCount).get(), terms, 2, ctx);
    return fromBignum(h.get(), field.wordCount);
}

}  // namespace curvehash::test
