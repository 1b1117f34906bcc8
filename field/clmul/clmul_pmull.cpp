// The aarch64 path: PMULL (vmull_p64) on NEON registers, the kernels of the
// 128-bit x86 path on the NEON side of the vector layer (vector128.h), with
// the same Itoh-Tsujii chain and tables. Chosen at start-up when the
// kernel reports PMULL in the hardware capabilities.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_PMULL

#include <asm/hwcap.h>
#include <sys/auxv.h>

// Only the kernels are built for the extension that has PMULL (GCC calls
// it crypto, Clang aes); the detection below runs on any aarch64.
#if defined(__clang__)
#define CURVEHASH_CLMUL_TARGET __attribute__((target("aes")))
#else
#define CURVEHASH_CLMUL_TARGET __attribute__((target("+crypto")))
#endif
#include "field/clmul/clmul_kernels.h"

namespace curvehash {

constinit const FieldRoutines pmullRoutines = clmul::TargetRoutines<clmul::Path128>::table();

bool pmullAvailable() {
    static const bool available = (getauxval(AT_HWCAP) & HWCAP_PMULL) != 0;
    return available;
}

}  // namespace curvehash

#endif
