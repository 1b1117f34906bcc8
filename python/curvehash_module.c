/* The extension curvehash._curvehash: the curve hash in the manner of
 * hashlib, on the C interface of libcurvehash. The package curvehash
 * (python/curvehash/__init__.py) gives its names.
 *
 *   curvehash.new(bits=256, data=b"", *, threads=1)
 *   curvehash.curvehash_224(data=b"", *, threads=1)   ... _256, _384, _512
 *   h.update(data); h.digest(); h.hexdigest(); h.copy()
 *   h.name ("curvehash-256"), h.digest_size (bytes), h.block_size (bytes)
 *
 * and one message hashed in ranges, anywhere (include/curvehash.h):
 *   p = curvehash.partial(bits, first_block, data=b"", *, threads=1)
 *   p.update(data); p.result() -> PARTIAL_SIZE bytes; p.copy()
 *   curvehash.merge_partials(results) -> bytes
 *   curvehash.resume(merged, data=b"", *, threads=1) -> a hash object
 *
 * digest() and hexdigest() finish a copy of the state, so they can be
 * called at any time and again. Updates of GIL_MIN_BYTES bytes or more run
 * without the GIL; a per-object lock, created on the first such update,
 * keeps other threads off the state meanwhile. threads > 1 splits every
 * update over that many threads.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>
#include <string.h>

#include <curvehash.h>

/* From here on an update is worth giving the GIL away (as in hashlib). */
#define GIL_MIN_BYTES 2048

/* A hash object or a range's object (the same fields, another type). */
typedef struct {
    PyObject_HEAD
    unsigned digest_bits;
    unsigned threads;
    unsigned bytes_in_block; /* bytes fed past the last whole block */
    PyThread_type_lock lock; /* NULL until the first large update */
    curvehash_state state;
} HashObject;

static PyTypeObject HashType;
static PyTypeObject PartialType;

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

static int raise_for(int result) {
    if (result == CURVEHASH_OK) return 0;
    if (result == CURVEHASH_BAD_LENGTH)
        PyErr_SetString(PyExc_OverflowError, "curvehash: the message is longer than 2**128 - 1 bits");
    else
        PyErr_SetString(PyExc_RuntimeError, "curvehash: a message block could not be absorbed");
    return -1;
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

static int absorb(HashObject *self, const void *bytes, size_t count) {
    const unsigned block = block_bytes(self->digest_bits);
    int result = self->threads > 1 ? curvehash_update_parallel(&self->state, bytes, count, self->threads)
                                   : curvehash_update(&self->state, bytes, count);
    self->bytes_in_block = (unsigned)((self->bytes_in_block + count % block) % block);
    return result;
}

static int update_from(HashObject *self, PyObject *data) {
    Py_buffer view;
    int result;
    if (get_buffer(data, &view) != 0) return -1;
    if (self->lock == NULL && view.len >= GIL_MIN_BYTES) self->lock = PyThread_allocate_lock();
    if (self->lock != NULL && view.len >= GIL_MIN_BYTES) {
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

/* A new object of `type` whose state is still to be set up. */
static HashObject *new_object(PyTypeObject *type, long digest_bits, Py_ssize_t threads) {
    HashObject *self;
    if (threads < 0 || (size_t)threads > (unsigned)-1) {
        PyErr_SetString(PyExc_ValueError, "threads must be between 0 and 2**32 - 1");
        return NULL;
    }
    self = PyObject_New(HashObject, type);
    if (self == NULL) return NULL;
    self->digest_bits = (unsigned)digest_bits;
    self->threads = (unsigned)threads;
    self->bytes_in_block = 0;
    self->lock = NULL;
    return self;
}

/* self, fed with data if given, or NULL (and self released). */
static PyObject *fed(HashObject *self, PyObject *data) {
    if (data != NULL && data != Py_None && update_from(self, data) != 0) {
        Py_DECREF(self);
        return NULL;
    }
    return (PyObject *)self;
}

static PyObject *make_hash(long digest_bits, PyObject *data, Py_ssize_t threads) {
    HashObject *self = new_object(&HashType, digest_bits, threads);
    if (self == NULL) return NULL;
    if (raise_for(curvehash_init(&self->state, self->digest_bits)) != 0) {
        Py_DECREF(self);
        return NULL;
    }
    return fed(self, data);
}

static void hash_dealloc(HashObject *self) {
    if (self->lock != NULL) PyThread_free_lock(self->lock);
    PyObject_Free(self);
}

static PyObject *hash_update(HashObject *self, PyObject *data) {
    if (update_from(self, data) != 0) return NULL;
    Py_RETURN_NONE;
}

/* A copy of the state, to be finished and PyMem_Free'd, or NULL with an
 * exception; *bytes_in_block (if wanted) is the copy's. */
static curvehash_state *copy_state(HashObject *self, unsigned *bytes_in_block) {
    curvehash_state *copy = PyMem_Malloc(sizeof *copy);
    if (copy == NULL) {
        PyErr_NoMemory();
        return NULL;
    }
    enter(self);
    memcpy(copy, &self->state, sizeof *copy);
    if (bytes_in_block != NULL) *bytes_in_block = self->bytes_in_block;
    leave(self);
    return copy;
}

/* Finish a copy of the state into `digest`; 0 or -1 with an exception. */
static int finish_copy(HashObject *self, unsigned char *digest) {
    int result;
    curvehash_state *spent = copy_state(self, NULL);
    if (spent == NULL) return -1;
    result = curvehash_final(spent, digest);
    PyMem_Free(spent);
    return raise_for(result);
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
    copy->digest_bits = self->digest_bits;
    copy->threads = self->threads;
    copy->lock = NULL;
    enter(self);
    memcpy(&copy->state, &self->state, sizeof copy->state);
    copy->bytes_in_block = self->bytes_in_block;
    leave(self);
    return (PyObject *)copy;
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

static PyMethodDef hash_methods[] = {
    {"update", (PyCFunction)hash_update, METH_O,
     "update(data)\n--\n\nAppend the bytes of data (any object with the buffer protocol)."},
    {"digest", (PyCFunction)hash_digest, METH_NOARGS,
     "digest()\n--\n\nThe digest of the data so far, as bytes. The object can still be updated."},
    {"hexdigest", (PyCFunction)hash_hexdigest, METH_NOARGS,
     "hexdigest()\n--\n\nThe digest of the data so far, as lowercase hexadecimal text."},
    {"copy", (PyCFunction)hash_copy, METH_NOARGS,
     "copy()\n--\n\nAn independent copy of the object, for data that share a prefix."},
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
    .tp_doc = "A curve hash computation; made by curvehash.new() and the curvehash_NNN() functions.",
    .tp_basicsize = sizeof(HashObject),
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_dealloc = (destructor)hash_dealloc,
    .tp_methods = hash_methods,
    .tp_getset = hash_getset,
};

/* The range's partial so far: a copy of the state finished. */
static PyObject *partial_result(HashObject *self, PyObject *Py_UNUSED(ignored)) {
    curvehash_partial partial;
    unsigned past_block;
    int result;
    curvehash_state *spent = copy_state(self, &past_block);
    if (spent == NULL) return NULL;
    if (past_block != 0) {
        PyMem_Free(spent);
        return PyErr_Format(PyExc_ValueError,
                            "curvehash: a range must end on a block boundary; this one ends %u bytes into a "
                            "block of %u", past_block, block_bytes(self->digest_bits));
    }
    result = curvehash_partial_final(spent, &partial);
    PyMem_Free(spent);
    if (raise_for(result) != 0) return NULL;
    return PyBytes_FromStringAndSize((const char *)partial.bytes, sizeof partial.bytes);
}

static PyMethodDef partial_methods[] = {
    {"update", (PyCFunction)hash_update, METH_O,
     "update(data)\n--\n\nAppend the bytes of data (any object with the buffer protocol) to the range."},
    {"result", (PyCFunction)partial_result, METH_NOARGS,
     "result()\n--\n\nThe range's partial so far, PARTIAL_SIZE bytes to store, send, merge or resume.\n"
     "ValueError unless the range holds whole blocks. The object can still be updated."},
    {"copy", (PyCFunction)hash_copy, METH_NOARGS, "copy()\n--\n\nAn independent copy of the object."},
    {NULL, NULL, 0, NULL},
};

static PyTypeObject PartialType = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "curvehash.Partial",
    .tp_doc = "One block-aligned range of a message, hashed on its own; made by curvehash.partial().",
    .tp_basicsize = sizeof(HashObject),
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_dealloc = (destructor)hash_dealloc,
    .tp_methods = partial_methods,
    .tp_getset = hash_getset,
};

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

static PyObject *module_partial(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"bits", "first_block", "data", "threads", NULL};
    PyObject *bits, *first = NULL, *data = NULL;
    Py_ssize_t threads = 1;
    unsigned long long first_block;
    long digest_bits;
    HashObject *self;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|O$n:partial", keywords, &bits, &first, &data, &threads))
        return NULL;
    if ((digest_bits = digest_bits_of(bits)) < 0) return NULL;
    if (!PyLong_Check(first)) {
        return PyErr_Format(PyExc_TypeError, "first_block must be an int, not '%.100s'", Py_TYPE(first)->tp_name);
    }
    first_block = PyLong_AsUnsignedLongLong(first);
    if (first_block == (unsigned long long)-1 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return NULL;
        PyErr_Clear();
        PyErr_SetString(PyExc_ValueError, "first_block must be between 0 and 2**64 - 1");
        return NULL;
    }
    self = new_object(&PartialType, digest_bits, threads);
    if (self == NULL) return NULL;
    if (raise_for(curvehash_partial_init(&self->state, self->digest_bits, (uint64_t)first_block)) != 0) {
        Py_DECREF(self);
        return NULL;
    }
    return fed(self, data);
}

static PyObject *module_merge_partials(PyObject *Py_UNUSED(module), PyObject *results) {
    curvehash_partial merged, next;
    Py_ssize_t count = 0;
    PyObject *item, *iterator = PyObject_GetIter(results);
    if (iterator == NULL) return NULL;
    while ((item = PyIter_Next(iterator)) != NULL) {
        const int read = partial_of(item, count == 0 ? &merged : &next);
        Py_DECREF(item);
        if (read != 0) break;
        /* A lone partial is checked all the same, by a merge into a copy
         * of itself that is then thrown away. */
        if (count == 0) next = merged;
        if (curvehash_partial_merge(count == 0 ? &next : &merged, count == 0 ? &merged : &next) != CURVEHASH_OK) {
            PyErr_SetString(PyExc_ValueError,
                            "curvehash: the partials cannot be merged (one is malformed, their digest lengths "
                            "differ, or together they hold too many blocks)");
            break;
        }
        ++count;
    }
    Py_DECREF(iterator);
    if (PyErr_Occurred()) return NULL;
    if (count == 0) {
        PyErr_SetString(PyExc_ValueError, "curvehash: no partials to merge");
        return NULL;
    }
    return PyBytes_FromStringAndSize((const char *)merged.bytes, sizeof merged.bytes);
}

static PyObject *module_resume(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"merged", "data", "threads", NULL};
    PyObject *given, *data = NULL;
    Py_ssize_t threads = 1;
    curvehash_partial merged;
    unsigned digest_bits = 0;
    int i;
    HashObject *self;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O$n:resume", keywords, &given, &data, &threads)) return NULL;
    if (partial_of(given, &merged) != 0) return NULL;
    for (i = 3; i >= 0; --i) digest_bits = digest_bits << 8 | merged.bytes[4 + i];
    self = new_object(&HashType, 0, threads);
    if (self == NULL) return NULL;
    if (curvehash_resume(&self->state, &merged) != CURVEHASH_OK) {
        Py_DECREF(self);
        PyErr_SetString(PyExc_ValueError, "curvehash: not a partial (malformed or damaged)");
        return NULL;
    }
    self->digest_bits = digest_bits; /* the partial's, checked by curvehash_resume */
    return fed(self, data);
}

static PyObject *module_new(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"bits", "data", "threads", NULL};
    PyObject *bits = NULL, *data = NULL;
    Py_ssize_t threads = 1;
    long digest_bits = 256;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|OO$n:new", keywords, &bits, &data, &threads)) return NULL;
    if (bits != NULL && (digest_bits = digest_bits_of(bits)) < 0) return NULL;
    return make_hash(digest_bits, data, threads);
}

#define NAMED_CONSTRUCTOR(BITS)                                                                              \
    static PyObject *module_##BITS(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {          \
        static char *keywords[] = {"data", "threads", NULL};                                               \
        PyObject *data = NULL;                                                                               \
        Py_ssize_t threads = 1;                                                                              \
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$n:curvehash_" #BITS, keywords, &data, &threads)) \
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
     "threads > 1 spreads every update over that many threads."},
    NAMED_ENTRY(224),
    NAMED_ENTRY(256),
    NAMED_ENTRY(384),
    NAMED_ENTRY(512),
    {"partial", (PyCFunction)(void (*)(void))module_partial, METH_VARARGS | METH_KEYWORDS,
     "partial(bits, first_block, data=b'', *, threads=1)\n--\n\n"
     "A range of a message that starts at block first_block (byte first_block * block_size), hashed on its\n"
     "own. Feed it whole blocks, take its result(), merge the results of all ranges with merge_partials()\n"
     "and finish the message with resume()."},
    {"merge_partials", (PyCFunction)module_merge_partials, METH_O,
     "merge_partials(results)\n--\n\n"
     "The partials of an iterable of range results (or merged results), merged in any order, as bytes.\n"
     "Every range must count exactly once. ValueError for a malformed one or a mix of digest lengths."},
    {"resume", (PyCFunction)(void (*)(void))module_resume, METH_VARARGS | METH_KEYWORDS,
     "resume(merged, data=b'', *, threads=1)\n--\n\n"
     "A hash object that has absorbed the merged ranges, blocks 0 to n - 1 of the message, with their\n"
     "digest length; update() it with the rest of the message, then digest()."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    .m_name = "curvehash._curvehash",
    .m_doc = "The curve hash over the binary curves B-283, B-409 and B-571, in the manner of hashlib.",
    .m_size = -1,
    .m_methods = module_methods,
};

PyMODINIT_FUNC PyInit__curvehash(void) {
    PyObject *module;
    if (PyType_Ready(&HashType) < 0 || PyType_Ready(&PartialType) < 0) return NULL;
    module = PyModule_Create(&module_def);
    if (module == NULL) return NULL;
    Py_INCREF(&HashType);
    if (PyModule_AddObject(module, "CurveHash", (PyObject *)&HashType) < 0) {
        Py_DECREF(&HashType);
        Py_DECREF(module);
        return NULL;
    }
    Py_INCREF(&PartialType);
    if (PyModule_AddObject(module, "Partial", (PyObject *)&PartialType) < 0) {
        Py_DECREF(&PartialType);
        Py_DECREF(module);
        return NULL;
    }
    if (PyModule_AddStringConstant(module, "__version__", curvehash_version()) < 0 ||
        PyModule_AddIntConstant(module, "PARTIAL_SIZE", CURVEHASH_PARTIAL_BYTES) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
