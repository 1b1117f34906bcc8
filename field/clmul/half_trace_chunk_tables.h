// The generated half-trace tables of the carry-less-multiply backend
// (tools/gen_half_trace_chunks.cpp), one per field, in the chunk-table
// layout of LimbField::tableLimbs: row (c, v) is H(v * x^(4c)), the
// half-trace of the 4-bit chunk value v at chunk c.
#pragma once

#include "field/clmul/clmul_fields.h"

namespace curvehash::clmul {

extern const Limb halfTraceChunkTable283[LimbField283::tableLimbs];
extern const Limb halfTraceChunkTable409[LimbField409::tableLimbs];
extern const Limb halfTraceChunkTable571[LimbField571::tableLimbs];

}  // namespace curvehash::clmul
