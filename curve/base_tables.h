// The fixed-base tables: entry j of each is 16^j * G, a full Point whose
// Words above the curve's wordCount are zero. They are written at build time
// by tools/gen_base_table.cpp with this project's own point doubling.
#pragma once

#include "curve/curve.h"

namespace curvehash {

extern const Point baseTable283[baseTableEntries283];
extern const Point baseTable409[baseTableEntries409];
extern const Point baseTable571[baseTableEntries571];

}  // namespace curvehash
