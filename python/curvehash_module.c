/* The Python module `curvehash`: the curve hash in the manner of hashlib,
 * on the C interface of libcurvehash.
 *
 *   curvehash.new(bits=256, data=b"", *, threads=1)
 *   curvehash.curvehash_224(data=b"", *, threads=1)   ... _256, _384, _512
 *   h.update(data); h.digest(); h.hexdigest(); h.copy()
 *   h.name ("curvehash-256"), h.digest_size (bytes), h.block_size (bytes)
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

typedef struct {
    PyObject_HEAD
    unsigned digest_bits;
    unsigned threads;
    PyThread_type_lock lock; /* NULL until the first large update */
    curvehash_state state;
} HashObject;

static PyTypeObject HashType;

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
    if (self->threads > 1) return curvehash_update_parallel(&self->state, bytes, count, self->threads);
    return curvehash_update(&self->state, bytes, count);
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

static PyObject *make_hash(long digest_bits, PyObject *data, Py_ssize_t threads) {
    HashObject *self;
    if (threads < 0 || (size_t)threads > (unsigned)-1) {
        PyErr_SetString(PyExc_ValueError, "threads must be between 0 and 2**32 - 1");
        return NULL;
    }
    self = PyObject_New(HashObject, &HashType);
    if (self == NULL) return NULL;
    self->digest_bits = (unsigned)digest_bits;
    self->threads = (unsigned)threads;
    self->lock = NULL;
    if (raise_for(curvehash_init(&self->state, self->digest_bits)) != 0 ||
        (data != NULL && data != Py_None && update_from(self, data) != 0)) {
        Py_DECREF(self);
        return NULL;
    }
    return (PyObject *)self;
}

static void hash_dealloc(HashObject *self) {
    if (self->lock != NULL) PyThread_free_lock(self->lock);
    PyObject_Free(self);
}

static PyObject *hash_update(HashObject *self, PyObject *data) {
    if (update_from(self, data) != 0) return NULL;
    Py_RETURN_NONE;
}

/* Finish a copy of the state into `digest`; 0 or -1 with an exception. */
static int finish_copy(HashObject *self, unsigned char *digest) {
    int result;
    curvehash_state *spent = PyMem_Malloc(sizeof *spent);
    if (spent == NULL) {
        PyErr_NoMemory();
        return -1;
    }
    enter(self);
    memcpy(spent, &self->state, sizeof *spent);
    leave(self);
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
    HashObject *copy = PyObject_New(HashObject, &HashType);
    if (copy == NULL) return NULL;
    copy->digest_bits = self->digest_bits;
    copy->threads = self->threads;
    copy->lock = NULL;
    enter(self);
    memcpy(&copy->state, &self->state, sizeof copy->state);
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
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    .m_name = "curvehash",
    .m_doc = "The curve hash over the binary curves B-283, B-409 and B-571, in the manner of hashlib.",
    .m_size = -1,
    .m_methods = module_methods,
};

PyMODINIT_FUNC PyInit_curvehash(void) {
    PyObject *module;
    if (PyType_Ready(&HashType) < 0) return NULL;
    module = PyModule_Create(&module_def);
    if (module == NULL) return NULL;
    Py_INCREF(&HashType);
    if (PyModule_AddObject(module, "CurveHash", (PyObject *)&HashType) < 0 ||
        PyModule_AddStringConstant(module, "__version__", curvehash_version()) < 0) {
        Py_DECREF(&HashType);
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
