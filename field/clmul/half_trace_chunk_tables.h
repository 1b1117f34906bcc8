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

// B-283 with 8-bit chunks (layout of LimbField::byteTableLimbs), 369 KB:
// half the rows of the 4-bit table per half-trace.
extern const Limb halfTraceByteTable283[LimbField283::byteTableLimbs];

// The odd-bit tables of B-409 and B-571 (layout of
// LimbField::oddTableLimbs), 4-bit chunks, 46 KB and 83 KB: row (c, v) is
// the sum of H(x^(2k + 1)) over the set bits j of v, k = 4c + j. Tables of
// 8-bit chunks (373 KB and 663 KB) measured no faster in the hash's loop.
extern const Limb halfTraceOddTable409[LimbField409::oddTableLimbs];
extern const Limb halfTraceOddTable571[LimbField571::oddTableLimbs];

// The half-trace as 8x8 bit blocks for the GFNI lane kernels (layout of
// LimbField::blockMatrixLimbs): of an element with bit 0 cleared for B-283,
// 11.5 KB; of the gathered odd bits for B-409 and B-571, 11.6 KB and
// 20.7 KB. x86-64 only.
extern const Limb halfTraceBlockMatrix283[LimbField283::blockMatrixLimbs];
extern const Limb halfTraceBlockMatrix409[LimbField409::blockMatrixLimbs];
extern const Limb halfTraceBlockMatrix571[LimbField571::blockMatrixLimbs];

}  // namespace curvehash::clmul
