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

// B-283 and B-409 with 8-bit chunks (layout of LimbField::byteTableLimbs),
// 369 KB and 746 KB: half the rows of the 4-bit table per half-trace, which
// gains 10-14% in the hash's loop. For B-571 the byte table (1.3 MB) gained
// under 2% there and would take most of the room left for constant data.
extern const Limb halfTraceByteTable283[LimbField283::byteTableLimbs];
extern const Limb halfTraceByteTable409[LimbField409::byteTableLimbs];

}  // namespace curvehash::clmul
