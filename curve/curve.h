// The binary curves B-283, B-409 and B-571 (y^2 + xy = x^3 + a x^2 + b over
// GF(2^m), a = 1) and their affine group law.
//
// Point operations read and write exactly curve->wordCount Words of each
// coordinate; the Words above are left as they are. `out` may be the storage
// of any input. Inputs must be curve points or the point at infinity; the
// checking build (CURVEHASH_VERIFY) checks that they are, other builds check
// nothing. Nothing is allocated. curve/projective.h has the same group law
// in projective coordinates, without an inversion per operation.
#pragma once

#include "field/field_id.h"
#include "field/field_lanes.h"
#include "field/word.h"

namespace curvehash {

// An affine point; x = 0 and y = 0 together stand for the point at infinity
// (the finite point with x = 0 has y^2 = b and is not it).
struct Point {
    FieldElement x;
    FieldElement y;
};
static_assert(sizeof(Point) == 144, "a Point is 144 bytes in both builds");

// The read-only record of one curve. Multi-Word integers are stored least
// significant Word first in exactly wordCount Words.
struct CurveParams {
    FieldId field;          // the field of the coordinates
    Word wordCount;         // ceil(m / W), fieldWordCount(field)
    Word a;                 // curve coefficient a (1), added into Word 0
    const Word* b;          // curve coefficient b
    const Word* order;      // order n of G; the table generator checks n G = infinity
    const Word* poly;       // reduction polynomial f, bit m included
    const Point* baseTable; // entry j = 16^j * G
    const Word* windowTable;  // signed windows of G (curve/window_tables.h)
    Word windowCount;         // windows in windowTable
};

extern const CurveParams curveB283;
extern const CurveParams curveB409;
extern const CurveParams curveB571;

// Entries of the fixed-base tables: ceil(m / 4).
inline constexpr std::size_t baseTableEntries283 = 71;
inline constexpr std::size_t baseTableEntries409 = 103;
inline constexpr std::size_t baseTableEntries571 = 143;

// out <- 2P.
void pointDouble(Point* out, const Point* P, const CurveParams* curve);

// out <- P + Q.
void pointAdd(Point* out, const Point* P, const Point* Q, const CurveParams* curve);

// Recover y for the x held in P. Returns 0 and writes P's y when x is the
// x-coordinate of a curve point (choosing by the choice bit of x), or -1
// with P untouched. x must have trace 1.
int pointFromX(Point* P, const CurveParams* curve);

// The second half of pointFromX, for a caller that has made the refusal test
// itself: y <- z x, where z solves z^2 + z = x + a + ratio and has low bit
// `choice` (0 or 1). `ratio` is b / x^2, of trace 0; it is working storage
// and is spent. y must not overlap x.
void pointYFromRatio(Word* y, const Word* x, Word* ratio, Word choice, const CurveParams* curve);

// The same for elements 0 to count - 1 of arrays of lane groups
// (field/field_lanes.h; element e in lane e % 4 of group e / 4), with the
// half-traces and products through the lane routines; the other lanes of
// the last group of y receive values of no meaning. `ratio` is spent.
void pointYFromRatioLanes(LaneGroup* y, const LaneGroup* x, LaneGroup* ratio, const Word* choice, std::size_t count,
                          const CurveParams* curve);

// out <- k * G for the scalar k of scalarWords Words (least significant
// first), from the curve's window table with one field inversion in all.
// `scalar` may lie inside `out`. k must lie below 2^(4 e) for the e entries
// of the base table (2^284, 2^412, 2^572); it is not reduced modulo n.
void fixedBaseMul(Point* out, std::size_t scalarWords, const Word* scalar, const CurveParams* curve);

}  // namespace curvehash
