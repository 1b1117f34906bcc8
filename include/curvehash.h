/* curvehash: the curve hash over B-283, B-409 and B-571, as a C library.
 *
 * One header for C (C99 or later) and C++. Nothing here depends on how the
 * library was built: no macro has to be defined to use it.
 *
 * Calling order for one message:
 *   curvehash_init(&state, digest_bits)        once, on caller-owned storage;
 *   curvehash_update(&state, data, bytes)      any number of times (or
 *   curvehash_update_bits(&state, data, bits)  for a length in bits);
 *   curvehash_final(&state, digest)            once; the state is then spent
 *                                              until the next curvehash_init.
 * curvehash_hash(digest_bits, data, bytes, digest) does all three at once.
 *
 * Digest lengths: 224 and 256 bits (curve B-283), 384 (B-409), 512 (B-571).
 * A digest of n bits is n / 8 bytes; CURVEHASH_MAX_DIGEST_BYTES bytes hold
 * any of them. Message bits are taken from each byte most significant bit
 * first.
 *
 * Result codes:
 *   CURVEHASH_OK          the call completed.
 *   CURVEHASH_FAIL        a null pointer, a state that is not ready for the
 *                         call (never initialised, already finished, or
 *                         abandoned after an earlier failure), more input
 *                         after a partial byte, or a block that could not be
 *                         absorbed.
 *   CURVEHASH_BAD_LENGTH  a digest length other than the four above, or a
 *                         message longer than 2^128 - 1 bits.
 * After any code other than CURVEHASH_OK from curvehash_update,
 * curvehash_update_bits or curvehash_final the state refuses every call
 * until the next curvehash_init. A digest is written only on CURVEHASH_OK.
 *
 * Threads: calls on different states may run at the same time on any
 * threads; one state must not be used by two threads at once.
 */
#ifndef CURVEHASH_H
#define CURVEHASH_H

#include <stddef.h>
#include <stdint.h>

#define CURVEHASH_VERSION_MAJOR 1
#define CURVEHASH_VERSION_MINOR 0
#define CURVEHASH_VERSION_PATCH 0
#define CURVEHASH_VERSION_STRING "1.0.0"

#define CURVEHASH_MAX_DIGEST_BYTES 64

#define CURVEHASH_OK 0
#define CURVEHASH_FAIL 1
#define CURVEHASH_BAD_LENGTH 2

/* The library exports exactly the declarations marked CURVEHASH_API. */
#if defined(__GNUC__) || defined(__clang__)
#define CURVEHASH_API __attribute__((visibility("default")))
#else
#define CURVEHASH_API
#endif

/* curvehash_state is 65536 bytes aligned to 16 bytes, in every build and on
 * every compiler: malloc'd storage suits it, and so does a local variable
 * where the stack has room for it. */
#define CURVEHASH_STATE_BYTES 65536
#define CURVEHASH_STATE_ALIGN 16
#if defined(__cplusplus)
#define CURVEHASH_ALIGNED_ alignas(CURVEHASH_STATE_ALIGN)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define CURVEHASH_ALIGNED_ _Alignas(CURVEHASH_STATE_ALIGN)
#elif defined(__GNUC__) || defined(__clang__)
#define CURVEHASH_ALIGNED_ __attribute__((aligned(CURVEHASH_STATE_ALIGN)))
#else
#error "curvehash.h needs C11, C++11 or a GNU-compatible C99 compiler to align curvehash_state"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The state of one hash computation, owned by the caller. Its bytes are
 * private to the library. A state in progress may be copied (assignment or
 * memcpy); the copy goes on independently, for instance to finish a common
 * prefix of several messages once. */
typedef struct curvehash_state {
    CURVEHASH_ALIGNED_ unsigned char opaque[CURVEHASH_STATE_BYTES];
} curvehash_state;

/* The library's version, "MAJOR.MINOR.PATCH". Programs may compare it with
 * CURVEHASH_VERSION_STRING, the version of the header they were built with. */
CURVEHASH_API const char *curvehash_version(void);

/* Start a message with a digest of digest_bits bits. CURVEHASH_OK, or
 * CURVEHASH_BAD_LENGTH (the state then refuses every call until a
 * successful curvehash_init), or CURVEHASH_FAIL for a null state. Any
 * earlier content of the state is discarded. */
CURVEHASH_API int curvehash_init(curvehash_state *state, unsigned digest_bits);

/* Append `bytes` message bytes. data may be NULL when bytes is 0. */
CURVEHASH_API int curvehash_update(curvehash_state *state, const void *data, size_t bytes);

/* Append `bits` message bits: bits / 8 whole bytes and, when bits is not a
 * multiple of 8, the top bits % 8 bits of the byte behind them. Such a
 * partial byte ends the message: the next call must be curvehash_final, and
 * further input is refused with CURVEHASH_FAIL. */
CURVEHASH_API int curvehash_update_bits(curvehash_state *state, const void *data, uint64_t bits);

/* Finish the message and write its digest, digest_bits / 8 bytes, most
 * significant byte first. CURVEHASH_OK or CURVEHASH_FAIL; the state is
 * spent either way. */
CURVEHASH_API int curvehash_final(curvehash_state *state, void *digest);

/* The digest_bits / 8 byte digest of `bytes` bytes at data. The length is
 * in bytes; a message whose length is not a whole number of bytes goes
 * through curvehash_update_bits. CURVEHASH_OK, CURVEHASH_FAIL, or
 * CURVEHASH_BAD_LENGTH before the message or the digest is touched. */
CURVEHASH_API int curvehash_hash(unsigned digest_bits, const void *data, size_t bytes, void *digest);

/* One message on several threads: the calls above with the work split over
 * up to `threads` threads, started and joined within the call. The results
 * are exactly those of the one-thread calls. threads 0 or 1 runs on the
 * calling thread, and so do inputs too small to gain from more. */

/* curvehash_hash on up to `threads` threads. */
CURVEHASH_API int curvehash_hash_parallel(unsigned digest_bits, const void *data, size_t bytes, void *digest,
                                          unsigned threads);

/* curvehash_update on up to `threads` threads. */
CURVEHASH_API int curvehash_update_parallel(curvehash_state *state, const void *data, size_t bytes,
                                            unsigned threads);

#ifdef __cplusplus
}
#endif

#endif /* CURVEHASH_H */
