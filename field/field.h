// Arithmetic in GF(2^m) for m = 283, 409 and 571, in polynomial basis.
//
// An element lives in the first k = wordCount Words of a FieldElement, least
// significant Word first; bit i is the coefficient of x^i. Words k and above
// are never read or written. Inputs must be reduced (no bit at m or above)
// and results are reduced. wordCount must be one of this build's three
// counts (wordCount283, wordCount409, wordCount571); nothing is checked and
// nothing is reported. Every operation writes through `out`, which may be the
// storage of any of its inputs, and allocates nothing.
#pragma once

#include "field/field_tables.h"
#include "field/word.h"

namespace curvehash {

// Reduce a double-length value modulo x^283 + x^12 + x^7 + x^5 + 1,
// x^409 + x^87 + 1 or x^571 + x^10 + x^5 + x^2 + 1. `wide` is working storage
// (wideElementWords Words) and is left changed; `out` receives k Words.
void reduce283(Word* out, Word* wide);
void reduce409(Word* out, Word* wide);
void reduce571(Word* out, Word* wide);

// out <- value^2 mod f. Any other wordCount leaves out unwritten.
void fieldSquare(Word* out, std::size_t wordCount, const Word* value);

// out <- multiplier * multiplicand mod f (right-to-left comb over bitMask).
// Any other wordCount leaves out unwritten.
void fieldMul(Word* out, std::size_t wordCount, const Word* multiplier, const Word* multiplicand);

// out <- value^-1 modulo poly (binary extended Euclid); 0 maps to 0. `poly`
// holds f in wordCount Words with bit m set. Works for any word count up to
// fieldElementWords.
void fieldInvert(Word* out, std::size_t wordCount, const Word* value, const Word* poly);

// Number of significant bits of a wordCount-Word value (0 for zero).
int bitLength(const Word* value, std::size_t wordCount);

// dst <- src * x^shift. dst needs shift / W + wordCount + 1 Words and must
// not overlap src.
void wordsShiftLeft(Word* dst, const Word* src, std::size_t wordCount, unsigned shift);

// dst[i] <- left[i] ^ right[i] for i < count, in increasing i; dst may be
// left or right. This is field addition.
void wordsXor(Word* dst, const Word* left, const Word* right, std::size_t count);

// Tr(value), 0 or 1: the exclusive-or of the field's trace bits.
int fieldTrace(std::size_t wordCount, const Word* value);

// out <- H(value with bit 0 cleared), the half-trace. `value` is working
// storage and may be changed. If Tr(value) = 0 then out^2 + out = value,
// otherwise out^2 + out = value + 1. The word count of B-283 or B-409
// selects that field; any other count selects B-571.
void halfTrace(Word* out, std::size_t wordCount, Word* value);

}  // namespace curvehash
