// Processor detection: which carry-less-multiply paths can run here.
#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL

#include <cpuid.h>

namespace curvehash {

namespace {

struct ClmulSupport {
    bool narrow = false;  // the 128-bit path
    bool wide = false;    // the 256-bit path
    bool widest = false;  // the 512-bit lanes
    bool wideGfni = false;  // the 256-bit path with GFNI
};

// Register state the operating system saves, XCR0 (needs OSXSAVE).
unsigned long long enabledStateMask() {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

ClmulSupport detectClmul() {
    ClmulSupport support;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return support;
    const bool pclmul = (ecx & bit_PCLMUL) != 0;
    const bool ssse3 = (ecx & bit_SSSE3) != 0;
    const bool sse41 = (ecx & bit_SSE4_1) != 0;
    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    const bool avx = (ecx & bit_AVX) != 0;
    support.narrow = pclmul && ssse3 && sse41;
    if (!support.narrow || !osxsave || !avx) return support;
    // XMM and YMM state both enabled.
    if ((enabledStateMask() & 0x6) != 0x6) return support;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return support;
    const bool avx2 = (ebx & bit_AVX2) != 0;
    const bool vpclmul = (ecx & bit_VPCLMULQDQ) != 0;
    const bool bmi2 = (ebx & bit_BMI2) != 0;
    support.wide = avx2 && vpclmul && bmi2;
    const bool gfni = (ecx & bit_GFNI) != 0;
    support.wideGfni = support.wide && gfni;
    // Opmask, upper ZMM halves and ZMM16-31 state enabled as well.
    const bool avx512f = (ebx & bit_AVX512F) != 0;
    const bool avx512bw = (ebx & bit_AVX512BW) != 0;
    const bool avx512vbmi = (ecx & bit_AVX512VBMI) != 0;
    support.widest = support.wideGfni && avx512f && avx512bw && avx512vbmi && (enabledStateMask() & 0xE6) == 0xE6;
    return support;
}

const ClmulSupport& clmulSupport() {
    static const ClmulSupport support = detectClmul();
    return support;
}

}  // namespace

bool clmul128Available() { return clmulSupport().narrow; }
bool clmul256Available() { return clmulSupport().wide; }
bool clmul256GfniAvailable() { return clmulSupport().wideGfni; }
bool clmul512Available() { return clmulSupport().widest; }

}  // namespace curvehash

#endif
