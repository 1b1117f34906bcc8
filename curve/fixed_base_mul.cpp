// k * G by the fixed-base windowing method of Brickell, Gordon, McCurley and
// Wilson with radix-16 digits: the table entries 16^j G are summed by digit
// value, from 15 down to 1, into a running accumulator A that is added into
// the result R once per value. Entry j thus reaches R exactly (digit j)
// times, with no doubling at all.
#include <bit>

#include "curve/curve.h"
#include "curve/point_words.h"

namespace curvehash {

namespace {
constexpr std::size_t digitsPerWord = wordBits / 4;

// Entry i selects digit i of a Word: 15 * 16^i.
constexpr std::array<Word, digitsPerWord> digitMask = [] {
    std::array<Word, digitsPerWord> table{};
    for (std::size_t i = 0; i < digitsPerWord; ++i) table[i] = Word{15} << (4 * i);
    return table;
}();
}  // namespace

void fixedBaseMul(Point* out, std::size_t scalarWords, const Word* scalar, const CurveParams* curve) {
    const std::size_t k = curve->wordCount;
    std::size_t topWords = scalarWords;
    while (topWords > 0 && scalar[topWords - 1] == 0) --topWords;
    const std::size_t bitLength =
        topWords == 0 ? 0 : (topWords - 1) * wordBits + std::bit_width(scalar[topWords - 1]);
    const std::size_t digitCount = (bitLength + 3) / 4;

    // The scalar may lie in `out`: it is read only while R and A are built.
    Point R{}, A{};
    const Point* table = curve->baseTable;
    for (Word value = 15; value >= 1; --value) {
        for (std::size_t j = 0; j < digitCount; ++j) {
            const std::size_t slot = j % digitsPerWord;
            const Word digit = (scalar[j / digitsPerWord] & digitMask[slot]) >> (4 * slot);
            if (digit == value) pointAdd(&A, &A, &table[j], curve);
        }
        pointAdd(&R, &R, &A, curve);
    }
    copyPoint(out, &R, k);
}

}  // namespace curvehash
