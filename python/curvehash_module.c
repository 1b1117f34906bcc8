/* The extension curvehash._curvehash: the curve hash in the manner of
 * hashlib, on the C interface of libcurvehash. The package curvehash
 * (python/curvehash/__init__.py) gives its names.
 *
 *   curvehash.new(bits=256, data=b"", *, threads=1)
 *   curvehash.curvehash_224(data=b"", *, threads=1)   ... _256, _384, _512
 *   h.update(data); h.update_file(file, offset=None, length=None)
 *   h.digest(); h.hexdigest(); h.copy(); pickle
 *   h.name ("curvehash-256"), h.digest_size (bytes), h.block_size (bytes)
 *   curvehash.block_size(bits)
 *
 * and one message hashed in ranges, anywhere (include/curvehash.h):
 *   p = curvehash.partial(bits, first_block, data=b"", *, offset=None, threads=1)
 *   p.update(data); p.update_file(...); p.result() -> PARTIAL_SIZE bytes; p.copy(); pickle
 *   curvehash.merge_partials(results, bits=None) -> bytes
 *   curvehash.neutral_partial(bits); curvehash.partial_info(partial) -> (bits, blocks)
 *   curvehash.resume(merged, data=b"", *, threads=1) -> a hash object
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
 * Updates of GIL_MIN_BYTES bytes or more run without the GIL; a per-object
 * lock, created on the first such update, keeps other threads off the
 * object meanwhile. threads > 1 splits every update over that many threads.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>
#include <structmember.h>
#include <stdint.h>
#include <string.h>

#include <curvehash.h>

#include "file_reader.h"

/* From here on an update is worth giving the GIL away (as in hashlib). */
#define GIL_MIN_BYTES 2048
/* The longest block, at 512 bits. */
#define MAX_BLOCK_BYTES 32
/* update_file's read buffer per hashing thread, and its ceiling. */
#define FILE_CHUNK_PER_THREAD (1u << 20)
#define FILE_CHUNK_MAX (32u << 20)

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

static PyTypeObject HashType;
static PyTypeObject PartialType;
static PyTypeObject PartialInfoType;

static unsigned block_bytes(unsigned digest_bits) {
    switch (digest_bits) {
    case 384: return 24;
    case 512: return 32;
    default: return 16;
    }
}

/* Take the object's lock if it has one, letting other threads run while
 * another thread holds it. */
static void enter(HashObject *self) {
    if (self->lock != NULL && !PyThread_acquire_lock(self->lock, NOWAIT_LOCK)) {
        Py_BEGIN_ALLOW_THREADS
        PyThread_acquire_lock(self->lock, WAIT_LOCK);
        Py_END_ALLOW_THREADS
    }
}

static void leave(HashObject *self) {
    if (self->lock != NULL) PyThread_release_lock(self->lock);
}

/* The lock for work without the GIL, made on first use; 0 or -1 with an
 * exception. */
static int ensure_lock(HashObject *self) {
    if (self->lock == NULL && (self->lock = PyThread_allocate_lock()) == NULL) {
        PyErr_NoMemory();
        return -1;
    }
    return 0;
}

static int raise_for(int result) {
    if (result == CURVEHASH_OK) return 0;
    if (result == CURVEHASH_BAD_LENGTH)
        PyErr_SetString(PyExc_OverflowError, "curvehash: the message is longer than 2**128 - 1 bits");
    else
        PyErr_SetString(PyExc_RuntimeError, "curvehash: a message block could not be absorbed");
    return -1;
}

static PyObject *partial_bytes(const curvehash_partial *partial) {
    return PyBytes_FromStringAndSize((const char *)partial->bytes, sizeof partial->bytes);
}

/* A contiguous one-dimensional buffer of `data`, or an exception. */
static int get_buffer(PyObject *data, Py_buffer *view) {
    if (PyUnicode_Check(data)) {
        PyErr_SetString(PyExc_TypeError, "Strings must be encoded before hashing");
        return -1;
    }
    if (!PyObject_CheckBuffer(data)) {
        PyErr_Format(PyExc_TypeError, "object supporting the buffer API required, not '%.100s'",
                     Py_TYPE(data)->tp_name);
        return -1;
    }
    if (PyObject_GetBuffer(data, view, PyBUF_SIMPLE) != 0) return -1;
    if (view->ndim > 1) {
        PyErr_SetString(PyExc_BufferError, "Buffer must be single dimension");
        PyBuffer_Release(view);
        return -1;
    }
    return 0;
}

/* Feed `count` bytes: whole blocks to the state, the rest to the tail.
 * Runs under the object's lock, with or without the GIL. */
static int absorb(HashObject *self, const unsigned char *bytes, size_t count) {
    const size_t block = block_bytes(self->digest_bits);
    size_t whole;
    int result = CURVEHASH_OK;
    if (self->tail_bytes > 0) {
        const size_t take = count < block - self->tail_bytes ? count : block - self->tail_bytes;
        memcpy(self->tail + self->tail_bytes, bytes, take);
        self->tail_bytes += (unsigned)take;
        bytes += take;
        count -= take;
        if (self->tail_bytes < block) return CURVEHASH_OK;
        self->tail_bytes = 0;
        if ((result = curvehash_update(&self->state, self->tail, block)) != CURVEHASH_OK) return result;
    }
    whole = count - count % block;
    if (whole > 0) {
        result = self->threads > 1 ? curvehash_update_parallel(&self->state, bytes, whole, self->threads)
                                   : curvehash_update(&self->state, bytes, whole);
    }
    memcpy(self->tail, bytes + whole, count - whole);
    self->tail_bytes = (unsigned)(count - whole);
    return result;
}

static int update_from(HashObject *self, PyObject *data) {
    Py_buffer view;
    int result;
    if (get_buffer(data, &view) != 0) return -1;
    if (view.len >= GIL_MIN_BYTES) {
        if (ensure_lock(self) != 0) {
            PyBuffer_Release(&view);
            return -1;
        }
        Py_BEGIN_ALLOW_THREADS
        PyThread_acquire_lock(self->lock, WAIT_LOCK);
        result = absorb(self, view.buf, (size_t)view.len);
        PyThread_release_lock(self->lock);
        Py_END_ALLOW_THREADS
    } else {
        enter(self);
        result = absorb(self, view.buf, (size_t)view.len);
        leave(self);
    }
    PyBuffer_Release(&view);
    return raise_for(result);
}

/* The digest length given as `bits`, or -1 with ValueError/TypeError. */
static long digest_bits_of(PyObject *bits) {
    int overflow = 0;
    long value;
    if (!PyLong_Check(bits)) {
        PyErr_Format(PyExc_TypeError, "bits must be an int, not '%.100s'", Py_TYPE(bits)->tp_name);
        return -1;
    }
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
static int threads_of(PyObject *given, unsigned *threads) {
    PyObject *index;
    unsigned long long value;
    if (given == NULL) {
        *threads = 1;
        return 0;
    }
    if ((index = PyNumber_Index(given)) == NULL) return -1;
    value = PyLong_AsUnsignedLongLong(index);
    Py_DECREF(index);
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
static int partial_of(PyObject *data, curvehash_partial *partial) {
    Py_buffer view;
    if (get_buffer(data, &view) != 0) return -1;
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
static int info_of(const curvehash_partial *partial, unsigned *digest_bits, uint64_t blocks[2]) {
    if (curvehash_partial_info(partial, digest_bits, blocks) != CURVEHASH_OK) {
        PyErr_SetString(PyExc_ValueError, "curvehash: not a partial (malformed or damaged)");
        return -1;
    }
    return 0;
}

/* A new object of `type`: `base` (NULL: none) holds its blocks from
 * first_block on, and the state goes on after them. */
static HashObject *new_object(PyTypeObject *type, unsigned digest_bits, unsigned threads, uint64_t first_block,
                              const curvehash_partial *base) {
    uint64_t blocks[2] = {0, 0};
    unsigned base_bits = digest_bits;
    HashObject *self;
    if (base != NULL) {
        if (info_of(base, &base_bits, blocks) != 0) return NULL;
        if (blocks[1] != 0 || blocks[0] > UINT64_MAX - first_block) {
            PyErr_SetString(PyExc_ValueError, "curvehash: the partial ends past the last block a range can start at");
            return NULL;
        }
    }
    self = PyObject_New(HashObject, type);
    if (self == NULL) return NULL;
    self->digest_bits = base_bits;
    self->threads = threads;
    self->first_block = first_block;
    self->has_base = base != NULL && blocks[0] > 0;
    if (self->has_base) self->base = *base;
    self->tail_bytes = 0;
    self->lock = NULL;
    if (raise_for(curvehash_partial_init(&self->state, base_bits, first_block + blocks[0])) != 0) {
        Py_DECREF(self);
        return NULL;
    }
    return self;
}

/* self, fed with data if given, or NULL (and self released). */
static PyObject *fed(HashObject *self, PyObject *data) {
    if (self != NULL && data != NULL && data != Py_None && update_from(self, data) != 0) {
        Py_DECREF(self);
        return NULL;
    }
    return (PyObject *)self;
}

static PyObject *make_hash(long digest_bits, PyObject *data, PyObject *threads_given) {
    unsigned threads;
    if (threads_of(threads_given, &threads) != 0) return NULL;
    return fed(new_object(&HashType, (unsigned)digest_bits, threads, 0, NULL), data);
}

static void hash_dealloc(HashObject *self) {
    if (self->lock != NULL) PyThread_free_lock(self->lock);
    PyObject_Free(self);
}

static PyObject *hash_update(HashObject *self, PyObject *data) {
    if (update_from(self, data) != 0) return NULL;
    Py_RETURN_NONE;
}

/* The object's message so far, as the partial of its whole blocks in
 * *merged and the bytes after them in tail[*tail_bytes]. `spent` (a state
 * the caller owns) is left free for further use. 0, or -1 with an
 * exception. */
static int take_stock(HashObject *self, curvehash_state *spent, curvehash_partial *merged,
                      unsigned char tail[MAX_BLOCK_BYTES], unsigned *tail_bytes) {
    curvehash_partial range;
    int has_base;
    enter(self);
    memcpy(spent, &self->state, sizeof *spent);
    has_base = self->has_base;
    if (has_base) *merged = self->base;
    memcpy(tail, self->tail, self->tail_bytes);
    *tail_bytes = self->tail_bytes;
    leave(self);
    if (raise_for(curvehash_partial_final(spent, &range)) != 0) return -1;
    if (!has_base) {
        *merged = range;
    } else if (curvehash_partial_merge(merged, &range) != CURVEHASH_OK) {
        PyErr_SetString(PyExc_OverflowError, "curvehash: the message holds more blocks than a partial can count");
        return -1;
    }
    return 0;
}

static curvehash_state *new_spare_state(void) {
    curvehash_state *state = PyMem_Malloc(sizeof *state);
    if (state == NULL) PyErr_NoMemory();
    return state;
}

/* The digest of the message so far into `digest`; 0 or -1 with an
 * exception. */
static int finish_copy(HashObject *self, unsigned char *digest) {
    curvehash_partial merged;
    unsigned char tail[MAX_BLOCK_BYTES];
    unsigned tail_bytes;
    int result = -1;
    curvehash_state *spent = new_spare_state();
    if (spent == NULL) return -1;
    if (take_stock(self, spent, &merged, tail, &tail_bytes) == 0) {
        int code = curvehash_resume(spent, &merged);
        if (code == CURVEHASH_OK) code = curvehash_update(spent, tail, tail_bytes);
        if (code == CURVEHASH_OK) code = curvehash_final(spent, digest);
        result = raise_for(code);
    }
    PyMem_Free(spent);
    return result;
}

static PyObject *hash_digest(HashObject *self, PyObject *Py_UNUSED(ignored)) {
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    if (finish_copy(self, digest) != 0) return NULL;
    return PyBytes_FromStringAndSize((const char *)digest, self->digest_bits / 8);
}

static PyObject *hash_hexdigest(HashObject *self, PyObject *Py_UNUSED(ignored)) {
    static const char digits[] = "0123456789abcdef";
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    char hex[2 * CURVEHASH_MAX_DIGEST_BYTES];
    unsigned i, count = self->digest_bits / 8;
    if (finish_copy(self, digest) != 0) return NULL;
    for (i = 0; i < count; ++i) {
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 15];
    }
    return PyUnicode_FromStringAndSize(hex, 2 * count);
}

static PyObject *hash_copy(HashObject *self, PyObject *Py_UNUSED(ignored)) {
    HashObject *copy = PyObject_New(HashObject, Py_TYPE(self));
    if (copy == NULL) return NULL;
    copy->lock = NULL;
    enter(self);
    copy->digest_bits = self->digest_bits;
    copy->threads = self->threads;
    copy->first_block = self->first_block;
    copy->has_base = self->has_base;
    copy->base = self->base;
    copy->tail_bytes = self->tail_bytes;
    memcpy(copy->tail, self->tail, sizeof copy->tail);
    memcpy(&copy->state, &self->state, sizeof copy->state);
    leave(self);
    return (PyObject *)copy;
}

/* Pickling: _restore(type, partial, tail, first_block, threads) remakes
 * the object from its message so far. */
static PyObject *hash_reduce(HashObject *self, PyObject *Py_UNUSED(ignored)) {
    curvehash_partial merged;
    unsigned char tail[MAX_BLOCK_BYTES];
    unsigned tail_bytes;
    PyObject *module, *restore, *result = NULL;
    curvehash_state *spent = new_spare_state();
    if (spent == NULL) return NULL;
    if (take_stock(self, spent, &merged, tail, &tail_bytes) == 0 &&
        (module = PyImport_AddModule("curvehash._curvehash")) != NULL &&
        (restore = PyObject_GetAttrString(module, "_restore")) != NULL) {
        result = Py_BuildValue("N(Oy#y#KI)", restore, (PyObject *)Py_TYPE(self), (const char *)merged.bytes,
                               (Py_ssize_t)sizeof merged.bytes, (const char *)tail, (Py_ssize_t)tail_bytes,
                               (unsigned long long)self->first_block, self->threads);
    }
    PyMem_Free(spent);
    return result;
}

typedef struct {
    HashObject *self;
    int result;
} file_sink;

static int absorb_chunk(void *context, const unsigned char *bytes, size_t count) {
    file_sink *sink = context;
    sink->result = absorb(sink->self, bytes, count);
    return sink->result != CURVEHASH_OK;
}

/* update_file(file, offset=None, length=None) -> the bytes hashed. */
static PyObject *hash_update_file(HashObject *self, PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"file", "offset", "length", NULL};
    PyObject *file, *offset_given = Py_None, *length_given = Py_None;
    file_range range = {-1, -1, UINT64_MAX, 0, 0};
    file_range_outcome outcome;
    file_sink sink = {self, CURVEHASH_OK};
    unsigned long long chunk;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|OO:update_file", keywords, &file, &offset_given,
                                     &length_given))
        return NULL;
    if ((range.fd = PyObject_AsFileDescriptor(file)) < 0) return NULL;
    if (offset_given != Py_None) {
        long long offset = PyLong_Check(offset_given) ? PyLong_AsLongLong(offset_given) : -2;
        if (offset == -1 && PyErr_Occurred()) return NULL;
        if (offset < 0) return PyErr_Format(PyExc_ValueError, "offset must be None or an int of 0 or more");
        range.offset = offset;
    }
    if (length_given != Py_None) {
        unsigned long long length = PyLong_Check(length_given) ? PyLong_AsUnsignedLongLong(length_given) : 0;
        if (!PyLong_Check(length_given) || (length == (unsigned long long)-1 && PyErr_Occurred())) {
            PyErr_Clear();
            return PyErr_Format(PyExc_ValueError, "length must be None or an int from 0 to 2**64 - 2");
        }
        range.length = length;
    }
    chunk = (unsigned long long)FILE_CHUNK_PER_THREAD * (self->threads > 1 ? self->threads : 1);
    range.chunk_bytes = chunk < FILE_CHUNK_MAX ? (size_t)chunk : FILE_CHUNK_MAX;
    range.overlap = self->threads > 1;
    if (ensure_lock(self) != 0) return NULL;
    Py_BEGIN_ALLOW_THREADS
    PyThread_acquire_lock(self->lock, WAIT_LOCK);
    outcome = read_file_range(&range, absorb_chunk, &sink);
    PyThread_release_lock(self->lock);
    Py_END_ALLOW_THREADS
    if (outcome.no_memory) return PyErr_NoMemory();
    if (outcome.consumer_result != 0) return raise_for(sink.result), NULL;
    if (outcome.read_errno != 0) {
        errno = outcome.read_errno;
        return PyErr_SetFromErrno(PyExc_OSError);
    }
    if (range.length != UINT64_MAX && outcome.bytes < range.length) {
        return PyErr_Format(PyExc_EOFError, "curvehash: the file ended after %llu of the %llu bytes asked for",
                            (unsigned long long)outcome.bytes, (unsigned long long)range.length);
    }
    return PyLong_FromUnsignedLongLong(outcome.bytes);
}

static PyObject *hash_name(HashObject *self, void *Py_UNUSED(closure)) {
    return PyUnicode_FromFormat("curvehash-%u", self->digest_bits);
}

static PyObject *hash_digest_size(HashObject *self, void *Py_UNUSED(closure)) {
    return PyLong_FromUnsignedLong(self->digest_bits / 8);
}

static PyObject *hash_block_size(HashObject *self, void *Py_UNUSED(closure)) {
    return PyLong_FromUnsignedLong(block_bytes(self->digest_bits));
}

#define UPDATE_FILE_DOC                                                                                      \
    "update_file(file, offset=None, length=None)\n--\n\n"                                                   \
    "Append the bytes of a file, read and hashed in C without the GIL; with threads > 1 the next read\n"   \
    "runs beside the hashing. file is a descriptor or has fileno() (any buffer of a file object is\n"       \
    "passed by). The bytes start at offset (the descriptor's position is left alone) or, for None, at\n"   \
    "its position (which moves on; pipes work), and end at the end of the file or after length bytes;\n"  \
    "a file that ends sooner raises EOFError (the bytes before its end are hashed all the same).\n"        \
    "Returns the number of bytes hashed."

static PyMethodDef hash_methods[] = {
    {"update", (PyCFunction)hash_update, METH_O,
     "update(data)\n--\n\nAppend the bytes of data (any object with the buffer protocol)."},
    {"update_file", (PyCFunction)(void (*)(void))hash_update_file, METH_VARARGS | METH_KEYWORDS, UPDATE_FILE_DOC},
    {"digest", (PyCFunction)hash_digest, METH_NOARGS,
     "digest()\n--\n\nThe digest of the data so far, as bytes. The object can still be updated."},
    {"hexdigest", (PyCFunction)hash_hexdigest, METH_NOARGS,
     "hexdigest()\n--\n\nThe digest of the data so far, as lowercase hexadecimal text."},
    {"copy", (PyCFunction)hash_copy, METH_NOARGS,
     "copy()\n--\n\nAn independent copy of the object, for data that share a prefix."},
    {"__reduce__", (PyCFunction)hash_reduce, METH_NOARGS, NULL},
    {NULL, NULL, 0, NULL},
};

static PyGetSetDef hash_getset[] = {
    {"name", (getter)hash_name, NULL, "The algorithm's name, such as \"curvehash-256\".", NULL},
    {"digest_size", (getter)hash_digest_size, NULL, "The digest's length in bytes.", NULL},
    {"block_size", (getter)hash_block_size, NULL, "The length in bytes of the blocks the message is cut into.", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

static PyTypeObject HashType = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "curvehash.CurveHash",
    .tp_doc = "A curve hash computation; made by curvehash.new() and the curvehash_NNN() functions.\n"
              "Picklable, half-way through a message too.",
    .tp_basicsize = sizeof(HashObject),
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_dealloc = (destructor)hash_dealloc,
    .tp_methods = hash_methods,
    .tp_getset = hash_getset,
};

/* The range's partial so far. */
static PyObject *partial_result(HashObject *self, PyObject *Py_UNUSED(ignored)) {
    curvehash_partial merged;
    unsigned char tail[MAX_BLOCK_BYTES];
    unsigned tail_bytes;
    int taken;
    curvehash_state *spent = new_spare_state();
    if (spent == NULL) return NULL;
    taken = take_stock(self, spent, &merged, tail, &tail_bytes);
    PyMem_Free(spent);
    if (taken != 0) return NULL;
    if (tail_bytes != 0) {
        return PyErr_Format(PyExc_ValueError,
                            "curvehash: a range must end on a block boundary; this one ends %u bytes into a "
                            "block of %u", tail_bytes, block_bytes(self->digest_bits));
    }
    return partial_bytes(&merged);
}

static PyObject *partial_first_block(HashObject *self, void *Py_UNUSED(closure)) {
    return PyLong_FromUnsignedLongLong(self->first_block);
}

static PyMethodDef partial_methods[] = {
    {"update", (PyCFunction)hash_update, METH_O,
     "update(data)\n--\n\nAppend the bytes of data (any object with the buffer protocol) to the range."},
    {"update_file", (PyCFunction)(void (*)(void))hash_update_file, METH_VARARGS | METH_KEYWORDS, UPDATE_FILE_DOC},
    {"result", (PyCFunction)partial_result, METH_NOARGS,
     "result()\n--\n\nThe range's partial so far, PARTIAL_SIZE bytes to store, send, merge or resume.\n"
     "ValueError unless the range holds whole blocks. The object can still be updated."},
    {"copy", (PyCFunction)hash_copy, METH_NOARGS, "copy()\n--\n\nAn independent copy of the object."},
    {"__reduce__", (PyCFunction)hash_reduce, METH_NOARGS, NULL},
    {NULL, NULL, 0, NULL},
};

static PyGetSetDef partial_getset[] = {
    {"name", (getter)hash_name, NULL, "The algorithm's name, such as \"curvehash-256\".", NULL},
    {"digest_size", (getter)hash_digest_size, NULL, "The digest's length in bytes.", NULL},
    {"block_size", (getter)hash_block_size, NULL, "The length in bytes of the blocks the message is cut into.", NULL},
    {"first_block", (getter)partial_first_block, NULL, "The message block the range starts at.", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

static PyTypeObject PartialType = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "curvehash.Partial",
    .tp_doc = "One block-aligned range of a message, hashed on its own; made by curvehash.partial().\n"
              "Picklable, half-way through a range too.",
    .tp_basicsize = sizeof(HashObject),
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_dealloc = (destructor)hash_dealloc,
    .tp_methods = partial_methods,
    .tp_getset = partial_getset,
};

/* The first block of partial(): first_block, or offset on a block
 * boundary; exactly one of them. 0 or -1 with an exception. */
static int first_block_of(PyObject *first, PyObject *offset, unsigned digest_bits, uint64_t *first_block) {
    const int by_offset = first == NULL || first == Py_None;
    PyObject *quotient_remainder = NULL, *given = first;
    unsigned long long value;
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
        quotient_remainder = PyNumber_Divmod(offset, block);
        Py_DECREF(block);
        if (quotient_remainder == NULL) return -1;
        if (PyObject_IsTrue(PyTuple_GET_ITEM(quotient_remainder, 1))) {
            PyErr_Format(PyExc_ValueError, "curvehash: offset %S is not on a block boundary (blocks of %u bytes)",
                         offset, block_bytes(digest_bits));
            Py_DECREF(quotient_remainder);
            return -1;
        }
        given = PyTuple_GET_ITEM(quotient_remainder, 0);
    } else if (!PyLong_Check(first)) {
        PyErr_Format(PyExc_TypeError, "first_block must be an int, not '%.100s'", Py_TYPE(first)->tp_name);
        return -1;
    }
    value = PyLong_AsUnsignedLongLong(given);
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

static PyObject *module_partial(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"bits", "first_block", "data", "offset", "threads", NULL};
    PyObject *bits, *first = NULL, *data = NULL, *offset = NULL, *threads_given = NULL;
    uint64_t first_block;
    unsigned threads;
    long digest_bits;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|OO$OO:partial", keywords, &bits, &first, &data, &offset,
                                     &threads_given))
        return NULL;
    if ((digest_bits = digest_bits_of(bits)) < 0) return NULL;
    if (first_block_of(first, offset, (unsigned)digest_bits, &first_block) != 0) return NULL;
    if (threads_of(threads_given, &threads) != 0) return NULL;
    return fed(new_object(&PartialType, (unsigned)digest_bits, threads, first_block, NULL), data);
}

static PyObject *module_neutral_partial(PyObject *Py_UNUSED(module), PyObject *bits) {
    curvehash_partial neutral;
    long digest_bits = digest_bits_of(bits);
    if (digest_bits < 0) return NULL;
    if (raise_for(curvehash_partial_neutral(&neutral, (unsigned)digest_bits)) != 0) return NULL;
    return partial_bytes(&neutral);
}

static PyObject *module_merge_partials(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"results", "bits", NULL};
    PyObject *results, *bits = Py_None, *item, *iterator;
    curvehash_partial merged, next;
    long wanted_bits = 0;
    Py_ssize_t count = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$O:merge_partials", keywords, &results, &bits)) return NULL;
    if (bits != Py_None && (wanted_bits = digest_bits_of(bits)) < 0) return NULL;
    if ((iterator = PyObject_GetIter(results)) == NULL) return NULL;
    while ((item = PyIter_Next(iterator)) != NULL) {
        curvehash_partial *read = count == 0 ? &merged : &next;
        unsigned digest_bits;
        uint64_t blocks[2];
        const int failed = partial_of(item, read) != 0 || info_of(read, &digest_bits, blocks) != 0;
        Py_DECREF(item);
        if (failed) break;
        if (wanted_bits != 0 && digest_bits != (unsigned long)wanted_bits) {
            PyErr_Format(PyExc_ValueError, "curvehash: a partial of %u bits among partials of %ld bits", digest_bits,
                         wanted_bits);
            break;
        }
        if (count > 0 && curvehash_partial_merge(&merged, &next) != CURVEHASH_OK) {
            PyErr_SetString(PyExc_ValueError,
                            "curvehash: the partials cannot be merged (their digest lengths differ, or together "
                            "they hold more blocks than a message can)");
            break;
        }
        ++count;
    }
    Py_DECREF(iterator);
    if (PyErr_Occurred()) return NULL;
    if (count == 0) {
        if (wanted_bits == 0) {
            PyErr_SetString(PyExc_ValueError,
                            "curvehash: no partials to merge; merge_partials(results, bits=N) gives the neutral "
                            "partial of N bits for an empty list");
            return NULL;
        }
        return module_neutral_partial(NULL, bits);
    }
    return partial_bytes(&merged);
}

static PyObject *module_partial_info(PyObject *Py_UNUSED(module), PyObject *given) {
    curvehash_partial partial;
    unsigned digest_bits;
    uint64_t blocks[2];
    PyObject *info, *low, *high, *shift, *shifted, *count;
    if (partial_of(given, &partial) != 0 || info_of(&partial, &digest_bits, blocks) != 0) return NULL;
    low = PyLong_FromUnsignedLongLong(blocks[0]);
    high = PyLong_FromUnsignedLongLong(blocks[1]);
    shift = PyLong_FromLong(64);
    shifted = high != NULL && shift != NULL ? PyNumber_Lshift(high, shift) : NULL;
    count = shifted != NULL && low != NULL ? PyNumber_Or(shifted, low) : NULL;
    Py_XDECREF(low);
    Py_XDECREF(high);
    Py_XDECREF(shift);
    Py_XDECREF(shifted);
    if (count == NULL) return NULL;
    if ((info = PyStructSequence_New(&PartialInfoType)) == NULL) {
        Py_DECREF(count);
        return NULL;
    }
    PyStructSequence_SET_ITEM(info, 0, PyLong_FromUnsignedLong(digest_bits));
    PyStructSequence_SET_ITEM(info, 1, count);
    if (PyErr_Occurred()) {
        Py_DECREF(info);
        return NULL;
    }
    return info;
}

static PyObject *module_block_size(PyObject *Py_UNUSED(module), PyObject *bits) {
    long digest_bits = digest_bits_of(bits);
    if (digest_bits < 0) return NULL;
    return PyLong_FromUnsignedLong(block_bytes((unsigned)digest_bits));
}

static PyObject *module_resume(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"merged", "data", "threads", NULL};
    PyObject *given, *data = NULL, *threads_given = NULL;
    curvehash_partial merged;
    unsigned threads;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O$O:resume", keywords, &given, &data, &threads_given))
        return NULL;
    if (partial_of(given, &merged) != 0 || threads_of(threads_given, &threads) != 0) return NULL;
    return fed(new_object(&HashType, 0, threads, 0, &merged), data);
}

/* What a pickle calls: the object of `type` whose message so far is the
 * partial's blocks from first_block on and then `tail`. */
static PyObject *module_restore(PyObject *Py_UNUSED(module), PyObject *args) {
    PyTypeObject *type;
    PyObject *given, *tail;
    unsigned long long first_block;
    PyObject *threads_given;
    curvehash_partial base;
    unsigned threads;
    HashObject *self;
    if (!PyArg_ParseTuple(args, "OOOKO:_restore", &type, &given, &tail, &first_block, &threads_given)) return NULL;
    if (type != &HashType && type != &PartialType) {
        PyErr_SetString(PyExc_TypeError, "_restore makes curvehash.CurveHash and curvehash.Partial objects only");
        return NULL;
    }
    if (type == &HashType && first_block != 0) {
        PyErr_SetString(PyExc_ValueError, "curvehash: a hash object's message starts at block 0");
        return NULL;
    }
    if (partial_of(given, &base) != 0 || threads_of(threads_given, &threads) != 0) return NULL;
    self = new_object(type, 0, threads, first_block, &base);
    if (self == NULL) return NULL;
    if (PyObject_Length(tail) >= (Py_ssize_t)block_bytes(self->digest_bits)) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "curvehash: a tail is shorter than a block");
        Py_DECREF(self);
        return NULL;
    }
    return fed(self, tail);
}

static PyObject *module_new(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"bits", "data", "threads", NULL};
    PyObject *bits = NULL, *data = NULL, *threads = NULL;
    long digest_bits = 256;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|OO$O:new", keywords, &bits, &data, &threads)) return NULL;
    if (bits != NULL && (digest_bits = digest_bits_of(bits)) < 0) return NULL;
    return make_hash(digest_bits, data, threads);
}

#define NAMED_CONSTRUCTOR(BITS)                                                                              \
    static PyObject *module_##BITS(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {          \
        static char *keywords[] = {"data", "threads", NULL};                                               \
        PyObject *data = NULL, *threads = NULL;                                                              \
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$O:curvehash_" #BITS, keywords, &data, &threads)) \
            return NULL;                                                                                     \
        return make_hash(BITS, data, threads);                                                               \
    }
NAMED_CONSTRUCTOR(224)
NAMED_CONSTRUCTOR(256)
NAMED_CONSTRUCTOR(384)
NAMED_CONSTRUCTOR(512)

#define NAMED_ENTRY(BITS)                                                                                    \
    {"curvehash_" #BITS, (PyCFunction)(void (*)(void))module_##BITS, METH_VARARGS | METH_KEYWORDS,          \
     "curvehash_" #BITS "(data=b'', *, threads=1)\n--\n\nA " #BITS "-bit curve hash, fed with data if given."}

static PyMethodDef module_methods[] = {
    {"new", (PyCFunction)(void (*)(void))module_new, METH_VARARGS | METH_KEYWORDS,
     "new(bits=256, data=b'', *, threads=1)\n--\n\n"
     "A curve hash with a digest of bits bits (224, 256, 384 or 512), fed with data if given.\n"
     "threads > 1 spreads every update over that many threads (an int from 0 to 2**32 - 1, else\n"
     "ValueError; the library starts no more threads than the work gains from)."},
    NAMED_ENTRY(224),
    NAMED_ENTRY(256),
    NAMED_ENTRY(384),
    NAMED_ENTRY(512),
    {"block_size", (PyCFunction)module_block_size, METH_O,
     "block_size(bits)\n--\n\nThe length in bytes of the blocks a message is cut into at that digest length."},
    {"partial", (PyCFunction)(void (*)(void))module_partial, METH_VARARGS | METH_KEYWORDS,
     "partial(bits, first_block=None, data=b'', *, offset=None, threads=1)\n--\n\n"
     "A range of a message that starts at block first_block, or at byte offset (ValueError unless it is\n"
     "a multiple of block_size(bits)), hashed on its own. Feed it whole blocks, take its result(), merge\n"
     "the results of all ranges with merge_partials() and finish the message with resume()."},
    {"merge_partials", (PyCFunction)(void (*)(void))module_merge_partials, METH_VARARGS | METH_KEYWORDS,
     "merge_partials(results, *, bits=None)\n--\n\n"
     "The partials of an iterable of range results (or merged results), merged in any order, as bytes.\n"
     "Every range must count exactly once. ValueError for a malformed one or a mix of digest lengths, or\n"
     "one of another length than bits. No results give the neutral partial of bits (needed then)."},
    {"neutral_partial", (PyCFunction)module_neutral_partial, METH_O,
     "neutral_partial(bits)\n--\n\n"
     "The partial of no blocks: merging it changes nothing, resuming it starts an empty message."},
    {"partial_info", (PyCFunction)module_partial_info, METH_O,
     "partial_info(partial)\n--\n\n"
     "A partial's digest length and block count, (bits, blocks), after the checks that merging and\n"
     "resuming make; ValueError for a malformed partial."},
    {"resume", (PyCFunction)(void (*)(void))module_resume, METH_VARARGS | METH_KEYWORDS,
     "resume(merged, data=b'', *, threads=1)\n--\n\n"
     "A hash object that has absorbed the merged ranges, blocks 0 to n - 1 of the message, with their\n"
     "digest length; update() it with the rest of the message, then digest()."},
    {"_restore", (PyCFunction)module_restore, METH_VARARGS,
     "_restore(type, partial, tail, first_block, threads)\n--\n\nRemakes a pickled object."},
    {NULL, NULL, 0, NULL},
};

static PyStructSequence_Field partial_info_fields[] = {
    {"bits", "the digest length in bits"},
    {"blocks", "the number of message blocks the partial holds"},
    {NULL, NULL},
};

static PyStructSequence_Desc partial_info_desc = {
    "curvehash.PartialInfo",
    "What a partial holds: its digest length and its block count.",
    partial_info_fields,
    2,
};

static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    .m_name = "curvehash._curvehash",
    .m_doc = "The curve hash over the binary curves B-283, B-409 and B-571, in the manner of hashlib.",
    .m_size = -1,
    .m_methods = module_methods,
};

static int add_type(PyObject *module, const char *name, PyTypeObject *type) {
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, (PyObject *)type) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

PyMODINIT_FUNC PyInit__curvehash(void) {
    PyObject *module;
    if (PyType_Ready(&HashType) < 0 || PyType_Ready(&PartialType) < 0) return NULL;
    if (PartialInfoType.tp_name == NULL && PyStructSequence_InitType2(&PartialInfoType, &partial_info_desc) < 0)
        return NULL;
    module = PyModule_Create(&module_def);
    if (module == NULL) return NULL;
    if (add_type(module, "CurveHash", &HashType) < 0 || add_type(module, "Partial", &PartialType) < 0 ||
        add_type(module, "PartialInfo", &PartialInfoType) < 0 ||
        PyModule_AddStringConstant(module, "__version__", curvehash_version()) < 0 ||
        PyModule_AddIntConstant(module, "PARTIAL_SIZE", CURVEHASH_PARTIAL_BYTES) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
