// Processor detection and the choice between the two paths.
#include "field/clmul/field_fast.h"

#include "field/clmul/clmul_config.h"
#include "field/clmul/clmul_paths.h"

#if CURVEHASH_HAVE_CLMUL
#include <cpuid.h>
#endif

namespace curvehash {

#if CURVEHASH_HAVE_CLMUL

namespace {

// Sends each field operation to the 256-bit routines where the processor and operating system
// support them, and to the 128-bit ones otherwise, from a cpuid result computed once and shared by
// the whole unit. The forwarding functions do not check that the 128-bit path can run, so
// fastFieldAvailable() must have returned true before them. Builds without carry-less-multiply
// code get stubs that report no path and write nothing.
struct ClmulSupport {
    bool narrow = false;  // the 128-bit path
    bool wide = false;    // the 256-bit path
};

// Register state the operating system saves, XCR0 (needs OSXSAVE).
unsigned long long enabledStateMask() {
    unsigned low = 0, high = 0;
    // With ecx = 0 xgetbv reads XCR0 into edx:eax. It raises an invalid-opcode fault when OSXSAVE
    // is clear, so detectClmul tests that bit first.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

ClmulSupport detectClmul() {
    ClmulSupport support;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // A zero return means the processor lacks the leaf; both flags are then still false.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return support;
    const bool pclmul = (ecx & bit_PCLMUL) != 0;
    const bool ssse3 = (ecx & bit_SSSE3) != 0;
    const bool sse41 = (ecx & bit_SSE4_1) != 0;
    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    const bool avx = (ecx & bit_AVX) != 0;
    support.narrow = pclmul && ssse3 && sse41;
    // narrow is already set, so this and later early returns give up only the 256-bit path, and
    // wide implies narrow. A state mask of 0x3, for example, has no YMM bit: 0x3 & 0x6 is 0x2, and
    // wide stays false.
    if (!support.narrow || !osxsave || !avx) return support;
    // XMM and YMM state both enabled.
    if ((enabledStateMask() & 0x6) != 0x6) return support;
    // This overwrites the leaf 1 registers, whose bits were copied out above.
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return support;
    const bool avx2 = (ebx & bit_AVX2) != 0;
    const bool vpclmul = (ecx & bit_VPCLMULQDQ) != 0;
    support.wide = avx2 && vpclmul;
    return support;
}

const ClmulSupport& clmulSupport() {
    // Initialised on the first call, safely even if several threads arrive together.
    static const ClmulSupport support = detectClmul();
    return support;
}

}  // namespace

// Testing narrow is enough for either path, since wide is never set without it.
bool fastFieldAvailable() { return clmulSupport().narrow; }
bool clmul128Available() { return clmulSupport().narrow; }
bool clmul256Available() { return clmulSupport().wide; }

void fieldMulFast(Word* out, std::size_t wordCount, const Word* multiplier, const Word* multiplicand) {
    if (clmulSupport().wide) {
        fieldMulClmul256(out, wordCount, multiplier, multiplicand);
    } else {
        fieldMulClmul128(out, wordCount, multiplier, multiplicand);
    }
}

void fieldSquareFast(Word* out, std::size_t wordCount, const Word* value) {
    if (clmulSupport().wide) {
        fieldSquareClmul256(out, wordCount, value);
    } else {
        fieldSquareClmul128(out, wordCount, value);
    }
}

void fieldInvertFast(Word* out, std::size_t wordCount, const Word* value) {
    if (clmulSupport().wide) {
        fieldInvertClmul256(out, wordCount, value);
    } else {
        fieldInvertClmul128(out, wordCount, value);
    }
}

void halfTraceFast(Word* out, std::size_t wordCount, const Word* value) {
    if (clmulSupport().wide) {
        halfTraceClmul256(out, wordCount, value);
    } else {
        halfTraceClmul128(out, wordCount, value);
    }
}

#else  // no carry-less-multiply code in this build

bool fastFieldAvailable() { return false; }
bool clmul128Available() { return false; }
bool clmul256Available() { return false; }

void fieldMulFast(Word*, std::size_t, const Word*, const Word*) {}
void fieldSquareFast(Word*, std::size_t, const Word*) {}
void fieldInvertFast(Word*, std::size_t, const Word*) {}
void halfTraceFast(Word*, std::size_t, const Word*) {}
// The per-path names are defined here too, so direct references to them still link.
void fieldMulClmul128(Word*, std::size_t, const Word*, const Word*) {}
void fieldSquareClmul128(Word*, std::size_t, const Word*) {}
void fieldInvertClmul128(Word*, std::size_t, const Word*) {}
void fieldMulClmul256(Word*, std::size_t, const Word*, const Word*) {}
void fieldSquareClmul256(Word*, std::size_t, const Word*) {}
void fieldInvertClmul256(Word*, std::size_t, const Word*) {}
void halfTraceClmul128(Word*, std::size_t, const Word*) {}
void halfTraceClmul256(Word*, std::size_t, const Word*) {}

#endif

}  // namespace curvehash
