/* Conversions between Python values and the C interface's (arguments.h). */
#include "arguments.h"

#include <string.h>

/* Converts Python arguments into the values the C interface takes and turns its result codes back
   into Python exceptions. Each converter checks the Python type first, then the range, and writes
   its output only on success, so a caller stops at the first failure with the exception already
   set. Raw partials pass through two stages: partial_of copies bytes of the right length, and
   info_of has the library check what they say. The digest length has to be settled before
   block_bytes or first_block_of is used, because the block length follows from it and block_bytes
   answers 16 for any value other than 384 and 512. */
unsigned block_bytes(unsigned digest_bits) {
    switch (digest_bits) {
    case 384: return 24;
    case 512: return 32;
    default: return 16;
    }
}

/* CURVEHASH_BAD_LENGTH can also mean an unsupported digest length in the C interface, but the text
   here speaks only of the message. Callers therefore pass the digest length through digest_bits_of
   before the library call whose result they hand over. */
int raise_for(int result) {
    if (result == CURVEHASH_OK) return 0;
    if (result == CURVEHASH_BAD_LENGTH)
        PyErr_SetString(PyExc_OverflowError, "curvehash: the message is longer than 2**128 - 1 bits");
    else
        PyErr_SetString(PyExc_RuntimeError, "curvehash: a message block could not be absorbed");
    return -1;
}

/* The explicit size matters because a partial holds zero bytes, which would cut off a conversion
   that stops at a terminator. The new object has its own copy, so the partial may be a local
   variable of the caller. */
PyObject *partial_bytes(const curvehash_partial *partial) {
    return PyBytes_FromStringAndSize((const char *)partial->bytes, sizeof partial->bytes);
}

/* A contiguous one-dimensional buffer of `data`, or an exception. */
int get_buffer(PyObject *data, Py_buffer *view) {
    /* A str offers no buffer, so the next test would refuse it too; testing it first gives the
       caller a hint to encode the text. */
    if (PyUnicode_Check(data)) {
        PyErr_SetString(PyExc_TypeError, "Strings must be encoded before hashing");
        return -1;
    }
    if (!PyObject_CheckBuffer(data)) {
        PyErr_Format(PyExc_TypeError, "object supporting the buffer API required, not '%.100s'",
                     Py_TYPE(data)->tp_name);
        return -1;
    }
    /* From here on a successful return leaves the caller holding the view, to be given back with
       PyBuffer_Release. On failure nothing is left to release. */
    if (PyObject_GetBuffer(data, view, PyBUF_SIMPLE) != 0) return -1;
    if (view->ndim > 1) {
        PyErr_SetString(PyExc_BufferError, "Buffer must be single dimension");
        PyBuffer_Release(view);
        return -1;
    }
    return 0;
}

/* The digest length given as `bits`, or -1 with ValueError/TypeError. */
long digest_bits_of(PyObject *bits) {
    int overflow = 0;
    long value;
    if (!PyLong_Check(bits)) {
        PyErr_Format(PyExc_TypeError, "bits must be an int, not '%.100s'", Py_TYPE(bits)->tp_name);
        return -1;
    }
    /* A value too large for a long sets overflow without raising an exception, so it reaches the
       range test below and gives the same ValueError as 255 would. A real -1 has no exception
       pending and ends there as well. */
    value = PyLong_AsLongAndOverflow(bits, &overflow);
    if (value == -1 && PyErr_Occurred()) return -1;
    if (overflow != 0 || (value != 224 && value != 256 && value != 384 && value != 512)) {
        PyErr_SetString(PyExc_ValueError, "curvehash digests are 224, 256, 384 or 512 bits");
        return -1;
    }
    return value;
}

/* threads= as a thread count: any int from 0 to 2**32 - 1 (the library
 * limits how many it starts), else ValueError, whatever the size; a
 * non-integer is a TypeError. NULL (not given) is 1. */
int threads_of(PyObject *given, unsigned *threads) {
    PyObject *index;
    unsigned long long value;
    if (given == NULL) {
        *threads = 1;
        return 0;
    }
    /* Accepts whatever offers __index__, not only int, and raises TypeError for the rest. The
       result is a new reference, dropped as soon as its value is read. */
    if ((index = PyNumber_Index(given)) == NULL) return -1;
    value = PyLong_AsUnsignedLongLong(index);
    Py_DECREF(index);
    /* The all-ones value is both the error return and the valid number 2**64 - 1, so only a
       pending exception tells them apart. For threads=-1 the OverflowError is cleared, the value
       stays at 2**64 - 1, and the limit below turns it into ValueError. */
    if (value == (unsigned long long)-1 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return -1;
        PyErr_Clear();
        value = (unsigned long long)-1; /* a negative or too large count */
    }
    if (value > 0xFFFFFFFFull) {
        PyErr_SetString(PyExc_ValueError, "threads must be an int from 0 to 2**32 - 1");
        return -1;
    }
    *threads = (unsigned)value;
    return 0;
}

/* `data` as a curvehash_partial, or -1 with TypeError or ValueError. */
int count_of(PyObject *given, const char *name, uint64_t most, uint64_t *count) {
    unsigned long long value;
    /* Stricter than threads_of: an object that merely has __index__ is refused here. */
    if (!PyLong_Check(given)) {
        PyErr_Format(PyExc_TypeError, "%s must be an int, not '%.100s'", name, Py_TYPE(given)->tp_name);
        return -1;
    }
    value = PyLong_AsUnsignedLongLong(given);
    if (value == (unsigned long long)-1 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return -1;
        PyErr_Clear();
        value = (unsigned long long)-1; /* negative or too large */
    }
    if (value > most) {
        PyErr_Format(PyExc_ValueError, "%s must be an int from 0 to %llu", name, (unsigned long long)most);
        return -1;
    }
    *count = value;
    return 0;
}

int partial_of(PyObject *data, curvehash_partial *partial) {
    Py_buffer view;
    if (get_buffer(data, &view) != 0) return -1;
    /* Only the length is tested here; the view is released on this path as well as after the copy. */
    if (view.len != (Py_ssize_t)sizeof partial->bytes) {
        PyErr_Format(PyExc_ValueError, "curvehash: a partial is %d bytes, not %zd", CURVEHASH_PARTIAL_BYTES,
                     view.len);
        PyBuffer_Release(&view);
        return -1;
    }
    memcpy(partial->bytes, view.buf, sizeof partial->bytes);
    PyBuffer_Release(&view);
    return 0;
}

/* A checked partial's digest length and block count, or -1 with
 * ValueError. */
int info_of(const curvehash_partial *partial, unsigned *digest_bits, uint64_t blocks[2]) {
    /* The library writes digest_bits and blocks only on CURVEHASH_OK, so after -1 the caller must
       not read either of them. */
    if (curvehash_partial_info(partial, digest_bits, blocks) != CURVEHASH_OK) {
        PyErr_SetString(PyExc_ValueError, "curvehash: not a partial (malformed or damaged)");
        return -1;
    }
    return 0;
}

/* The first block of partial(): first_block, or offset on a block
 * boundary; exactly one of them. 0 or -1 with an exception. */
int first_block_of(PyObject *first, PyObject *offset, unsigned digest_bits, uint64_t *first_block) {
    const int by_offset = first == NULL || first == Py_None;
    PyObject *quotient_remainder = NULL, *given = first;
    unsigned long long value;
    /* by_offset says that first_block is missing, the right side that offset is missing. Equal
       values mean both are missing or both are given; None counts as missing in either place. */
    if (by_offset == (offset == NULL || offset == Py_None)) {
        PyErr_SetString(PyExc_TypeError, "partial() takes first_block or offset=, not both nor neither");
        return -1;
    }
    if (by_offset) {
        PyObject *block;
        if (!PyLong_Check(offset)) {
            PyErr_Format(PyExc_TypeError, "offset must be an int, not '%.100s'", Py_TYPE(offset)->tp_name);
            return -1;
        }
        if ((block = PyLong_FromUnsignedLong(block_bytes(digest_bits))) == NULL) return -1;
        /* Dividing as Python ints lets a byte offset exceed 64 bits as long as its block number
           fits. With 16-byte blocks, offset 48 gives (3, 0) and block 3, while 40 gives (2, 8) and
           is refused for its remainder. */
        quotient_remainder = PyNumber_Divmod(offset, block);
        Py_DECREF(block);
        if (quotient_remainder == NULL) return -1;
        if (PyObject_IsTrue(PyTuple_GET_ITEM(quotient_remainder, 1))) {
            PyErr_Format(PyExc_ValueError, "curvehash: offset %S is not on a block boundary (blocks of %u bytes)",
                         offset, block_bytes(digest_bits));
            Py_DECREF(quotient_remainder);
            return -1;
        }
        /* A borrowed reference into the tuple, so the tuple has to stay alive until the number has
           been read from it. */
        given = PyTuple_GET_ITEM(quotient_remainder, 0);
    } else if (!PyLong_Check(first)) {
        PyErr_Format(PyExc_TypeError, "first_block must be an int, not '%.100s'", Py_TYPE(first)->tp_name);
        return -1;
    }
    /* Negative numbers are caught here: offset -16 with 16-byte blocks divides evenly into block
       -1, passes the boundary test, and then overflows the unsigned conversion. */
    value = PyLong_AsUnsignedLongLong(given);
    /* Does nothing when first_block was given, since no tuple was made then. */
    Py_XDECREF(quotient_remainder);
    if (value == (unsigned long long)-1 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return -1;
        PyErr_Clear();
        PyErr_SetString(PyExc_ValueError, by_offset ? "offset must be 0 or more and below 2**64 blocks"
                                                    : "first_block must be between 0 and 2**64 - 1");
        return -1;
    }
    *first_block = value;
    return 0;
}
