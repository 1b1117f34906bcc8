/* Python values to and from the C interface's, for the extension: digest
 * lengths, thread counts, buffers, partials and result codes. Each function
 * that can fail sets a Python exception and returns -1 (or NULL). */
#ifndef CURVEHASH_PYTHON_ARGUMENTS_H
#define CURVEHASH_PYTHON_ARGUMENTS_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <stdint.h>

#include <curvehash.h>

/* The block length in bytes at a supported digest length. */
unsigned block_bytes(unsigned digest_bits);

/* 0 for CURVEHASH_OK, else -1 with OverflowError (a message too long) or
 * RuntimeError. */
int raise_for(int result);

/* A contiguous one-dimensional buffer of `data`: TypeError for str and
 * for objects without the buffer protocol. */
int get_buffer(PyObject *data, Py_buffer *view);

/* The digest length `bits` (224, 256, 384 or 512), or -1 with ValueError
 * or TypeError. */
long digest_bits_of(PyObject *bits);

/* threads=: any int from 0 to 2**32 - 1 (the library limits how many it
 * starts), else ValueError whatever the size; a non-integer is a
 * TypeError. NULL (not given) is 1. */
int threads_of(PyObject *given, unsigned *threads);

/* A count (an offset or a length) from 0 to `most`: TypeError for a
 * non-integer, ValueError outside the range; `name` goes into the
 * message. */
int count_of(PyObject *given, const char *name, uint64_t most, uint64_t *count);

/* `data`, PARTIAL_SIZE bytes, as a curvehash_partial (not yet checked). */
int partial_of(PyObject *data, curvehash_partial *partial);

/* A partial's bytes as a Python bytes object. */
PyObject *partial_bytes(const curvehash_partial *partial);

/* A checked partial's digest length and block count, or ValueError. */
int info_of(const curvehash_partial *partial, unsigned *digest_bits, uint64_t blocks[2]);

/* The first block of partial(): first_block, or offset= on a block
 * boundary (ValueError otherwise); exactly one of them (TypeError). */
int first_block_of(PyObject *first, PyObject *offset, unsigned digest_bits, uint64_t *first_block);

#endif
