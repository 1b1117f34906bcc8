// Arithmetic in GF(2^m) for m = 283, 409 and 571, in polynomial basis.
//
// Every routine names its field by a FieldId (field/field_id.h). An element
// lives in the first k = fieldWordCount(field) Words of a FieldElement, least
// significant Word first; bit i is the coefficient of x^i. Words k and above
// are never read or written. Inputs must be reduced (no bit at m or above)
// and results are reduced; the checking build (field/verify.h) checks both
// the inputs and the field at every entry. Every operation writes through
// `out`, which may be the storage of any of its inputs, and allocates
// nothing.
#pragma once

#include "field/field_id.h"
#include "field/field_tables.h"
#include "field/word.h"

namespace curvehash {

// Whether value has no bit at m or above (the Words above k are not read).
bool fieldIsReduced(FieldId field, const Word* value);

// Reduce a double-length value of degree at most 2m - 2 modulo f. `wide` is
// working storage (2k Words) and is left changed; `out` receives k Words.
void fieldReduce(Word* out, FieldId field, Word* wide);

// out <- value^2 mod f.
void fieldSquare(Word* out, FieldId field, const Word* value);

// out <- multiplier * multiplicand mod f.
void fieldMul(Word* out, FieldId field, const Word* multiplier, const Word* multiplicand);

// out <- value^-1 mod f; 0 maps to 0.
void fieldInvert(Word* out, FieldId field, const Word* value);

// Number of significant bits of a wordCount-Word value (0 for zero).
int bitLength(const Word* value, std::size_t wordCount);

// dst <- src * x^shift. dst needs shift / W + wordCount + 1 Words and must
// not overlap src.
void wordsShiftLeft(Word* dst, const Word* src, std::size_t wordCount, unsigned shift);

// dst[i] <- left[i] ^ right[i] for i < count, in increasing i; dst may be
// left or right. This is field addition; inline, so that a count fixed at
// the call gives a fixed loop between the products of the point formulas.
inline void wordsXor(Word* dst, const Word* left, const Word* right, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) dst[i] = left[i] ^ right[i];
}

// Loops over the first wordCount Words of elements; the comparisons look
// at every Word.
inline bool wordsAreZero(const Word* value, std::size_t wordCount) {
    Word any = 0;
    for (std::size_t i = 0; i < wordCount; ++i) any |= value[i];
    return any == 0;
}

inline bool wordsEqual(const Word* left, const Word* right, std::size_t wordCount) {
    Word diff = 0;
    for (std::size_t i = 0; i < wordCount; ++i) diff |= left[i] ^ right[i];
    return diff == 0;
}

inline void copyWords(Word* dst, const Word* src, std::size_t wordCount) {
    for (std::size_t i = 0; i < wordCount; ++i) dst[i] = src[i];
}

inline void clearWords(Word* dst, std::size_t wordCount) {
    for (std::size_t i = 0; i < wordCount; ++i) dst[i] = 0;
}

// Tr(value), 0 or 1: the exclusive-or of the field's trace bits.
int fieldTrace(FieldId field, const Word* value);

// out <- H(value with bit 0 cleared), the half-trace. `value` is working
// storage and may be changed. If Tr(value) = 0 then out^2 + out = value,
// otherwise out^2 + out = value + 1.
void halfTrace(Word* out, FieldId field, Word* value);

}  // namespace curvehash
