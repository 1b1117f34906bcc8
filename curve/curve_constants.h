// The standard constants of B-283, B-409 and B-571 (identical to SEC 2
// sect283r1, sect409r1 and sect571r1) in this build's Words.
//
// Each constant is written once, as the big-endian hexadecimal string of the
// standard, and turned into Words at compile time, so the same literal serves
// both word widths. b, order and poly fill exactly wordCount Words; the
// generators are whole Points whose Words above wordCount are zero.
#pragma once

#include <array>
#include <cstddef>

#include "curve/curve.h"
#include "field/word.h"

namespace curvehash {

namespace hexdetail {
// Never defined: reaching a call during constant evaluation stops the build.
void invalidHexLiteral();

constexpr unsigned hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return unsigned(c - '0');
    if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
    invalidHexLiteral();
    return 0;
}
}  // namespace hexdetail

// The Words of a big-endian hexadecimal literal, least significant Word
// first, zero above the literal's value. A literal that does not fit in N
// Words, or that holds a character other than a hex digit, does not compile.
template <std::size_t N, std::size_t L>
consteval std::array<Word, N> wordsFromHex(const char (&hex)[L]) {
    std::array<Word, N> words{};
    std::size_t bit = 0;
    for (std::size_t i = L - 1; i-- > 0;) {  // last digit first; skip the NUL
        const Word digit = hexdetail::hexDigitValue(hex[i]);
        if (digit != 0) {
            if (bit / wordBits >= N) hexdetail::invalidHexLiteral();
            words[bit / wordBits] |= digit << (bit % wordBits);
        }
        bit += 4;
    }
    return words;
}

extern const std::array<Word, wordCount283> b283;
extern const std::array<Word, wordCount283> order283;
extern const std::array<Word, wordCount283> poly283;
extern const Point generator283;

extern const std::array<Word, wordCount409> b409;
extern const std::array<Word, wordCount409> order409;
extern const std::array<Word, wordCount409> poly409;
extern const Point generator409;

extern const std::array<Word, wordCount571> b571;
extern const std::array<Word, wordCount571> order571;
extern const std::array<Word, wordCount571> poly571;
extern const Point generator571;

}  // namespace curvehash
