/* The extension's two object types over one structure: CurveHash (a
 * message, from curvehash.new, the curvehash_NNN constructors and resume)
 * and Partial (a range of one, from curvehash.partial).
 *
 * Every object keeps its message as three pieces: `base`, the partial of
 * the blocks it started with (none for curvehash.new, the merged ranges for
 * resume, what came through a pickle); `state`, a range state that absorbs
 * the whole blocks fed since; and `tail`, the bytes of the block not yet
 * complete. digest() merges base with a finished copy of the state, resumes
 * that and adds the tail; result() gives the merged partial; a pickle holds
 * it and the tail. So digest() and result() can be called at any time and
 * again, and an object can cross processes half-way through a message.
 *
 * Updates of GIL_MIN_BYTES bytes or more, and update_file, run without the
 * GIL; a per-object lock, created on the first such update, keeps other
 * threads off the object meanwhile. threads > 1 splits every update over
 * that many threads.
 */
#ifndef CURVEHASH_PYTHON_HASH_OBJECT_H
#define CURVEHASH_PYTHON_HASH_OBJECT_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>
#include <stdint.h>

#include <curvehash.h>

/* The longest block, at 512 bits. */
#define MAX_BLOCK_BYTES 32

/* A hash object or a range's object (the same fields, another type). */
typedef struct {
    PyObject_HEAD
    unsigned digest_bits;
    unsigned threads;
    uint64_t first_block;     /* the message block base starts at: 0 but for ranges */
    int has_base;             /* base holds blocks; otherwise it is the neutral partial */
    unsigned tail_bytes;      /* bytes in tail, less than a block */
    unsigned char tail[MAX_BLOCK_BYTES];
    curvehash_partial base;
    PyThread_type_lock lock;  /* NULL until the first large update */
    curvehash_state state;    /* a range state from the block after base's */
} HashObject;

extern PyTypeObject HashType;
extern PyTypeObject PartialType;

/* A new object of `type` with `digest_bits` (NULL: a checked `base`'s):
 * `base` (NULL: none) holds its blocks from first_block on, and the state
 * goes on after them. NULL with an exception. */
HashObject *new_object(PyTypeObject *type, unsigned digest_bits, unsigned threads, uint64_t first_block,
                       const curvehash_partial *base);

/* self, fed with data if given, or NULL (and self released); self may be
 * NULL, for new_object's failure. */
PyObject *fed(HashObject *self, PyObject *data);

#endif
