// The bytes of a curvehash_partial and the PartialResult they stand for.
//
// The layout, documented in include/curvehash.h, is little-endian
// throughout and fixed in size, so a partial written by one build (of
// either word width) reads the same in any other.
#pragma once

#include "curvehash.h"
#include "hash/partial.h"

namespace curvehash {

// Write `result`, a result of FinalPartial or MergePartials.
void partialToBytes(const PartialResult* result, curvehash_partial* bytes);

// Read `bytes` into `result`. False, with `result` unspecified, unless the
// bytes carry the format tag and stand for a result IsValidPartial accepts.
bool partialFromBytes(const curvehash_partial* bytes, PartialResult* result);

}  // namespace curvehash
