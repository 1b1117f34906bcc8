// k * G from the signed-window tables (window_tables.h): k is read in 8-bit
// windows from the least significant end, each recoded into a digit d in
// -127..128 (a window above 128 becomes window - 256 and carries 1 into the
// next), so that k = sum d_j 2^(8j) and one table entry, or its negative,
// per non-zero digit sums to k G. The sum runs in López–Dahab coordinates
// with mixed additions and is converted to affine once, at the end.
#include <bit>

#include "curve/curve.h"
#include "curve/point_words.h"
#include "curve/projective.h"
#include "curve/projective_mixed.h"
#include "curve/window_tables.h"
#include "field/field.h"
#include "field/verify.h"

namespace curvehash {

namespace {

constexpr std::size_t windowsPerWord = wordBits / windowBits;
constexpr Word windowMask = (Word{1} << windowBits) - 1;

}  // namespace

void fixedBaseMulProjective(ProjectivePoint* out, std::size_t scalarWords, const Word* scalar,
                            const CurveParams* curve) {
    const std::size_t k = curve->wordCount;
    std::size_t topWords = scalarWords;
    while (topWords > 0 && scalar[topWords - 1] == 0) --topWords;
    const std::size_t bitLength =
        topWords == 0 ? 0 : (topWords - 1) * wordBits + std::bit_width(scalar[topWords - 1]);
    const std::size_t windows = (bitLength + windowBits - 1) / windowBits;
    // Below the limit the top window holds less than 16 and cannot carry.
    CURVEHASH_VERIFY_CHECK(bitLength + 4 <= windowBits * curve->windowCount);

    // The scalar may lie in `out`: it is read only while R is built.
    ProjectivePoint R;
    projectiveSetInfinity(&R, curve);
    FieldElement negativeY;
    Word carry = 0;
    for (std::size_t j = 0; j < windows || carry != 0; ++j) {
        Word window = carry;
        if (j < windows) window += (scalar[j / windowsPerWord] >> (windowBits * (j % windowsPerWord))) & windowMask;
        carry = window > windowDigits ? 1 : 0;
        const Word magnitude = carry != 0 ? (Word{1} << windowBits) - window : window;
        if (magnitude == 0) continue;
        const Word* x = curve->windowTable + (j * windowDigits + (magnitude - 1)) * 2 * k;
        const Word* y = x + k;
        if (carry != 0) {  // the digit is -magnitude: -(x, y) = (x, x + y)
            addElements(negativeY.data(), x, y, k);
            y = negativeY.data();
        }
        projectiveAddAffineWords(&R, &R, x, y, curve);
    }
    copyWords(out->X.data(), R.X.data(), k);
    copyWords(out->Y.data(), R.Y.data(), k);
    copyWords(out->Z.data(), R.Z.data(), k);
}

void fixedBaseMul(Point* out, std::size_t scalarWords, const Word* scalar, const CurveParams* curve) {
    ProjectivePoint R;
    fixedBaseMulProjective(&R, scalarWords, scalar, curve);
    projectiveToAffine(out, &R, curve);
}

}  // namespace curvehash
