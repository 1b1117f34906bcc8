// The generated multi-squaring tables (tools/gen_multi_square.cpp): for each
// field, one table per length in multiSquareTableLengths, in that order.
#pragma once

#include "field/clmul/clmul_fields.h"

namespace curvehash::clmul {

extern const Limb multiSquareTables283[multiSquareTableCount<LimbField283>()][LimbField283::tableLimbs];
extern const Limb multiSquareTables409[multiSquareTableCount<LimbField409>()][LimbField409::tableLimbs];
extern const Limb multiSquareTables571[multiSquareTableCount<LimbField571>()][LimbField571::tableLimbs];

}  // namespace curvehash::clmul
