// The bytes of a curvehash_partial and the PartialResult they stand for.
//
// The layout, documented in include/curvehash.h, is little-endian
// throughout and fixed in size, so a partial written by one build (of
// either word width) reads the same in any other.
#pragma once

#include "curvehash.h"
#include "hash/partial.h"
#include "hash/partial_counts.h"

namespace curvehash {

// Write `result`, a result of FinalPartial or MergePartials.
void partialToBytes(const PartialResult* result, curvehash_partial* bytes);

// Read `bytes` into `result`. False, with `result` unspecified, unless the
// bytes are a partial the library can have written: the tag, a supported
// digest length, a block count whose message bits fit in 128 bits, a
// checksum no longer than a block, and a sum that is the point at infinity
// or a curve point with reduced coordinates (the infinity, and a zero
// checksum, when there are no blocks).
bool partialFromBytes(const curvehash_partial* bytes, PartialResult* result);

}  // namespace curvehash
