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
 *                         after a partial byte, a block that could not be
 *                         absorbed, or a curvehash_partial that the library
 *                         cannot have written.
 *   CURVEHASH_BAD_LENGTH  a digest length other than the four above, or a
 *                         message longer than 2^128 - 1 bits.
 * After any code other than CURVEHASH_OK from curvehash_update,
 * curvehash_update_bits, curvehash_final or curvehash_partial_final the
 * state refuses every call until the next curvehash_init (or
 * curvehash_partial_init, curvehash_resume). A digest or a partial is
 * written only on CURVEHASH_OK.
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

/* NULL when the library can work; otherwise a message saying why not: the
 * environment variable CURVEHASH_FIELD_PATH names a field arithmetic path
 * (portable, clmul128, clmul256, clmul512) that is unknown or that this
 * processor cannot run. curvehash_init and the one-shot calls then return
 * CURVEHASH_FAIL. */
CURVEHASH_API const char *curvehash_setup_error(void);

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
 * calling thread, and so do inputs too small to gain from more. Any larger
 * count is cut to one thread per 16 KiB of input and to at most 1024
 * threads, so a count taken from elsewhere (a user, a processor count)
 * needs no check of its own. */

/* curvehash_hash on up to `threads` threads. */
CURVEHASH_API int curvehash_hash_parallel(unsigned digest_bits, const void *data, size_t bytes, void *digest,
                                          unsigned threads);

/* curvehash_update on up to `threads` threads. */
CURVEHASH_API int curvehash_update_parallel(curvehash_state *state, const void *data, size_t bytes,
                                            unsigned threads);

/* One message in ranges hashed anywhere: on other threads, processes or
 * machines, in any order. A block's point depends only on the block and its
 * index, the running sum is a group sum and the checksum an exclusive-or,
 * so the whole blocks of a message can be cut into ranges, each range
 * hashed on its own into a curvehash_partial, and the partials merged:
 *
 *   for each range r, anywhere:
 *     curvehash_partial_init(&s, digest_bits, r.first_block);
 *     curvehash_update(&s, r.bytes, r.byte_count);   any number of calls
 *     curvehash_partial_final(&s, &part[r]);
 *   then, in one place, in any order:
 *     merged = part[0]; curvehash_partial_merge(&merged, &part[i]) for the rest;
 *     curvehash_resume(&whole, &merged);
 *     curvehash_update(&whole, tail, tail_bytes);    the bytes after the ranges
 *     curvehash_final(&whole, digest);
 *
 * gives the digest curvehash_hash gives for the whole message.
 *
 * What the caller must guarantee; none of it can be checked, and a breach
 * gives a wrong digest rather than an error:
 *   - Block alignment. A range starts at byte first_block * block bytes of
 *     the message (16 for 224 and 256 digest bits, 24 for 384, 32 for 512;
 *     a multiple of 96 bytes suits all four) and holds whole blocks only.
 *     curvehash_partial_final refuses a range that ends inside a block.
 *   - Every range exactly once. Together the merged ranges are the blocks
 *     0 to n - 1 of the message, each in exactly one range: no gap, no
 *     overlap, no partial merged twice.
 *   - The total length. The resumed state counts the n blocks as
 *     8 * block bytes * n message bits and the tail's updates add the rest,
 *     so the tail must be exactly the rest of the message (possibly empty,
 *     possibly ending in a partial byte through curvehash_update_bits).
 *   - One digest length for all ranges (merging refuses a mix).
 * A state made by curvehash_partial_init takes curvehash_update,
 * curvehash_update_bits and curvehash_update_parallel and is finished with
 * curvehash_partial_final only; curvehash_final refuses it, and
 * curvehash_partial_final refuses a state made by curvehash_init or
 * curvehash_resume (either refusal spends the state). */

/* The result of one range, or of several merged: a plain value of
 * CURVEHASH_PARTIAL_BYTES bytes, the same in every build, that may be
 * copied, stored, and sent to another process or machine. Its bytes, all
 * integers least significant byte first:
 *   offset bytes
 *     0    4  the format tag, the characters "CHP1"
 *     4    4  the digest length in bits
 *     8   16  n, the number of blocks in the ranges
 *    24   32  the exclusive-or of their blocks as the hash converts them
 *             (each block read as one big-endian integer; a block's length,
 *             the rest zero)
 *    56   72  x of the sum of their block points
 *   128   72  y of that sum (x and y zero for the point at infinity)
 *
 * The sum is a point of the curve of the digest length in affine
 * coordinates: NIST B-283 (224 and 256 bits), B-409 (384) or B-571 (512),
 * y^2 + x y = x^3 + a x^2 + b over GF(2^m) with a = 1 and the curve's
 * published b. x and y are field elements in polynomial basis, bit i of the
 * 72-byte integer being the coefficient of z^i (bits m and above zero),
 * reduced modulo
 *   B-283: z^283 + z^12 + z^7 + z^5 + 1
 *   B-409: z^409 + z^87 + 1
 *   B-571: z^571 + z^10 + z^5 + z^2 + 1.
 * Merging two partials adds their counts, exclusive-ors their checksums and
 * adds their sums with the curve's group law, so another language can read,
 * check and merge partials with these facts alone.
 *
 * Every call that reads a partial refuses with CURVEHASH_FAIL what the
 * library cannot have written: another tag; a digest length other than the
 * four; a count n of 2^64 blocks or more at 224, 256 and 384 bits (the
 * block index has 64 bits), or of 2^128 message bits or more at 512; a
 * checksum longer than a block; a coordinate with a bit at m or above; a
 * sum off the curve, or outside the subgroup of odd order that every sum
 * of block points lies in (x of trace 0); and, for n = 0, anything but the
 * point at infinity and a zero checksum. It cannot refuse a count or a
 * checksum changed into another value within those bounds, or a sum
 * replaced by another point of the subgroup: such a partial gives a wrong
 * digest, not an error. So carry partials over a channel, or in a file
 * format, that checks their integrity.
 *
 * A partial is not authenticated either: a coordinator that merges partials
 * from workers it does not trust gets whatever digest they choose, so it
 * should authenticate the channel (TLS, SSH) or the bytes (a MAC or a
 * signature over the 200 bytes). */
#define CURVEHASH_PARTIAL_BYTES 200
typedef struct curvehash_partial {
    unsigned char bytes[CURVEHASH_PARTIAL_BYTES];
} curvehash_partial;

/* Start a range whose first block is block first_block of the message; feed
 * it with curvehash_update. CURVEHASH_OK, CURVEHASH_BAD_LENGTH (the state
 * then refuses every call) or CURVEHASH_FAIL for a null state. As in a whole
 * message, first_block plus the range's blocks stays below 2^64 at 224, 256
 * and 384 bits: the update that would pass it fails. */
CURVEHASH_API int curvehash_partial_init(curvehash_state *state, unsigned digest_bits, uint64_t first_block);

/* Absorb the range and write its partial. CURVEHASH_FAIL when the range did
 * not end on a block boundary (bytes of an incomplete block, or a partial
 * byte), when a block could not be absorbed, or for a state not made by
 * curvehash_partial_init. The state is spent either way. */
CURVEHASH_API int curvehash_partial_final(curvehash_state *state, curvehash_partial *partial);

/* into <- into merged with other. CURVEHASH_FAIL, with into unchanged, for
 * a null pointer, a malformed partial, two digest lengths, or a merged
 * count past the limits above (2^64 - 1 blocks at 224 to 384 bits, 2^128 - 1
 * message bits at 512). */
CURVEHASH_API int curvehash_partial_merge(curvehash_partial *into, const curvehash_partial *other);

/* Make `state` a state that has absorbed the merged ranges, blocks 0 to
 * n - 1, with the partial's digest length; continue it with curvehash_update
 * (the tail) and curvehash_final. CURVEHASH_FAIL for a null pointer or a
 * malformed partial; the state then refuses every call. */
CURVEHASH_API int curvehash_resume(curvehash_state *state, const curvehash_partial *merged);

/* The neutral partial: no blocks, the point at infinity, a zero checksum,
 * at digest_bits. Merging it into a partial of that length changes nothing,
 * and resuming it is curvehash_init: the partial of an empty list of ranges.
 * CURVEHASH_OK, CURVEHASH_BAD_LENGTH for another digest length, or
 * CURVEHASH_FAIL for a null pointer; out is written only on CURVEHASH_OK. */
CURVEHASH_API int curvehash_partial_neutral(curvehash_partial *out, unsigned digest_bits);

/* Check a partial as curvehash_partial_merge and curvehash_resume do, and
 * read its digest length and block count (block_count[0] the low 64 bits,
 * [1] the high), so that a coordinator can check that the counts add up
 * before it resumes. CURVEHASH_OK, or CURVEHASH_FAIL for a malformed
 * partial or a null pointer (nothing is then written). */
CURVEHASH_API int curvehash_partial_info(const curvehash_partial *partial, unsigned *digest_bits,
                                         uint64_t block_count[2]);

#ifdef __cplusplus
}
#endif

#endif /* CURVEHASH_H */
