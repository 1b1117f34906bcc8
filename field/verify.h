// Internal consistency checks of the checking build.
//
// Configured with -DCURVEHASH_VERIFY=ON, CURVEHASH_VERIFY_CHECK(cond)
// evaluates cond and, when it is false, prints the file, line and condition
// and aborts. In every other build it expands to nothing: cond is not even
// evaluated, so a check may call code as slow as it likes.
#pragma once

#if defined(CURVEHASH_VERIFY) && CURVEHASH_VERIFY

#include <cstdio>
#include <cstdlib>

namespace curvehash::verify {

[[noreturn]] inline void checkFailed(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

}  // namespace curvehash::verify

#define CURVEHASH_VERIFY_CHECK(cond) \
    ((cond) ? static_cast<void>(0) : ::curvehash::verify::checkFailed(__FILE__, __LINE__, #cond))

#else

#define CURVEHASH_VERIFY_CHECK(cond) static_cast<void>(0)

#endif
