/* Preloaded into curvehashsum by its memory tests: malloc refuses every
 * request of CURVEHASH_TEST_MALLOC_CEILING bytes or more, as an exhausted
 * heap would, so that the program's handling of allocation failure can be
 * seen without exhausting the machine. Smaller requests go to glibc. */
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

extern void *__libc_malloc(size_t bytes);

static size_t ceiling(void) {
    static size_t value;
    if (value == 0) {
        const char *text = getenv("CURVEHASH_TEST_MALLOC_CEILING");
        value = text != NULL ? (size_t)strtoull(text, NULL, 10) : (size_t)-1;
        if (value == 0) value = (size_t)-1;
    }
    return value;
}

__attribute__((visibility("default"))) void *malloc(size_t bytes) {
    if (bytes >= ceiling()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(bytes);
}
