/* CurveHash and Partial objects (hash_object.h). */
#include "hash_object.h"

#include <string.h>

#include "arguments.h"
#include "file_reader.h"

/* From here on an update is worth giving the GIL away (as in hashlib). */
#define GIL_MIN_BYTES 2048
/* update_file's read buffer per hashing thread, and its ceiling. */
#define FILE_CHUNK_PER_THREAD (1u << 20)
/* Each overlapped read_file_range call allocates two buffers of the chosen size, so one
   update_file can hold up to 64 MiB at this ceiling. */
#define FILE_CHUNK_MAX (32u << 20)

/* Take the object's lock if it has one, letting other threads run while
 * another thread holds it. */
static void enter(HashObject *self) {
    /* The lock is tried without waiting first, so the GIL is given up only when another thread
       really holds the object. Waiting with the GIL held would stall every other Python thread for
       as long as a large update or a file read lasts. With no lock yet, the GIL alone keeps other
       threads off. */
    if (self->lock != NULL && !PyThread_acquire_lock(self->lock, NOWAIT_LOCK)) {
        Py_BEGIN_ALLOW_THREADS
        PyThread_acquire_lock(self->lock, WAIT_LOCK);
        Py_END_ALLOW_THREADS
    }
}

/* The GIL must stay held between enter and leave. If it were let go while lock is still NULL,
   another thread could create and take the lock, and this call would then release a lock it never
   acquired. */
static void leave(HashObject *self) {
    if (self->lock != NULL) PyThread_release_lock(self->lock);
}

/* The lock for work without the GIL, made on first use; 0 or -1 with an
 * exception. */
static int ensure_lock(HashObject *self) {
    /* Call this with the GIL held: it keeps two threads from each making a lock, and the exception
       needs it too. Once set, the pointer stays until hash_dealloc, so it can be read later
       without the GIL. */
    if (self->lock == NULL && (self->lock = PyThread_allocate_lock()) == NULL) {
        PyErr_NoMemory();
        return -1;
    }
    return 0;
}

/* Feed `count` bytes: whole blocks to the state, the rest to the tail.
 * Runs under the object's lock, with or without the GIL. */
static int absorb(HashObject *self, const unsigned char *bytes, size_t count) {
    /* With 32-byte blocks, a tail of 20 bytes and 50 new ones: 12 bytes complete the block, which
       goes to the state; of the 38 left, 32 are hashed straight from the input and 6 become the
       new tail. */
    const size_t block = block_bytes(self->digest_bits);
    size_t whole;
    int result = CURVEHASH_OK;
    if (self->tail_bytes > 0) {
        const size_t take = count < block - self->tail_bytes ? count : block - self->tail_bytes;
        memcpy(self->tail + self->tail_bytes, bytes, take);
        self->tail_bytes += (unsigned)take;
        bytes += take;
        count -= take;
        /* The input ran out before the block was complete. Going on would reach the last
           assignment with count 0 and set tail_bytes to 0, losing the bytes just saved. */
        if (self->tail_bytes < block) return CURVEHASH_OK;
        self->tail_bytes = 0;
        if ((result = curvehash_update(&self->state, self->tail, block)) != CURVEHASH_OK) return result;
    }
    /* Only whole blocks may reach the state, because a range state is later finished as a partial,
       which counts blocks. */
    whole = count - count % block;
    if (whole > 0) {
        result = self->threads > 1 ? curvehash_update_parallel(&self->state, bytes, whole, self->threads)
                                   : curvehash_update(&self->state, bytes, whole);
    }
    /* The tail is empty by now, either from the start or because its block was just hashed, so the
       leftover goes to its beginning. It is shorter than a block, which keeps tail_bytes below the
       block size. */
    if (count > whole) memcpy(self->tail, bytes + whole, count - whole);
    self->tail_bytes = (unsigned)(count - whole);
    return result;
}

/* Both hash_update and fed come through here. Small inputs are absorbed with the GIL held, larger
   ones without it; either way the buffer view is held until absorb is done and must be released on
   every path after get_buffer succeeds. */
static int update_from(HashObject *self, PyObject *data) {
    Py_buffer view;
    int result;
    if (get_buffer(data, &view) != 0) return -1;
    if (view.len >= GIL_MIN_BYTES) {
        /* The lock has to exist before the GIL goes, since from then on nothing else keeps other
           threads away from state and tail. */
        if (ensure_lock(self) != 0) {
            PyBuffer_Release(&view);
            return -1;
        }
        Py_BEGIN_ALLOW_THREADS
        PyThread_acquire_lock(self->lock, WAIT_LOCK);
        result = absorb(self, view.buf, (size_t)view.len);
        /* The lock is released before the GIL is taken back, so a thread waiting for the object
           need not wait for this one to get its turn at the GIL as well. */
        PyThread_release_lock(self->lock);
        Py_END_ALLOW_THREADS
    } else {
        enter(self);
        result = absorb(self, view.buf, (size_t)view.len);
        leave(self);
    }
    PyBuffer_Release(&view);
    /* absorb only returns a code, as it may run without the GIL; the code becomes an exception
       here, where the GIL is held again. */
    return raise_for(result);
}

/* A new object of `type`: `base` (NULL: none) holds its blocks from
 * first_block on, and the state goes on after them. */
HashObject *new_object(PyTypeObject *type, unsigned digest_bits, unsigned threads, uint64_t first_block,
                       const curvehash_partial *base) {
    /* Without a base the count stays 0 and digest_bits is used as given; with one, the width comes
       from the base. */
    uint64_t blocks[2] = {0, 0};
    unsigned base_bits = digest_bits;
    HashObject *self;
    if (base != NULL) {
        if (info_of(base, &base_bits, blocks) != 0) return NULL;
        /* The state starts at first_block + blocks[0], a 64-bit sum that would otherwise wrap.
           With first_block at UINT64_MAX - 5, a base of 5 blocks is accepted and one of 6 is
           refused. */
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
    /* A base of zero blocks counts as none. The base field is then left unset, so has_base must be
       tested before its contents are used. */
    self->has_base = base != NULL && blocks[0] > 0;
    if (self->has_base) self->base = *base;
    self->tail_bytes = 0;
    self->lock = NULL;
    /* For a range that starts at block 100 with a base of 8 blocks, the state starts at block 108,
       so its partial joins directly onto the base. The lock field is set before this call because
       a failure here runs hash_dealloc, which reads it. */
    if (raise_for(curvehash_partial_init(&self->state, base_bits, first_block + blocks[0])) != 0) {
        Py_DECREF(self);
        return NULL;
    }
    return self;
}

/* self, fed with data if given, or NULL (and self released). */
PyObject *fed(HashObject *self, PyObject *data) {
    /* Takes over the caller's reference to self: it is returned on success and dropped on failure.
       None counts as no data, and a NULL self passes through with its exception still set. */
    if (self != NULL && data != NULL && data != Py_None && update_from(self, data) != 0) {
        Py_DECREF(self);
        return NULL;
    }
    return (PyObject *)self;
}

/* The object owns its lock and holds no references to other Python objects, so nothing else needs
   releasing. */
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
    /* The lock covers only the copying; finishing and merging work on the copies. The object's own
       state is never finished, which is why updates can go on afterwards. */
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
    /* Order matters in the merge: base is the left part and the blocks fed since follow it.
       Without a base, the range alone is the result. */
    if (!has_base) {
        *merged = range;
    } else if (curvehash_partial_merge(merged, &range) != CURVEHASH_OK) {
        PyErr_SetString(PyExc_OverflowError, "curvehash: the message holds more blocks than a partial can count");
        return -1;
    }
    return 0;
}

/* The caller frees the state with PyMem_Free on every path; both that and this allocation need the
   GIL. */
static curvehash_state *new_spare_state(void) {
    curvehash_state *state = PyMem_Malloc(sizeof *state);
    if (state == NULL) PyErr_NoMemory();
    return state;
}

/* The digest of the message so far into `digest`; 0 or -1 with an
 * exception. */
static int finish_copy(HashObject *self, unsigned char *digest) {
    /* One allocated state serves twice: take_stock finishes it to get the partial, then it is
       resumed from the merged blocks. Only after that may the incomplete tail be added, since the
       resumed state stands for a message and no longer for a range of whole blocks. */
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
    /* The buffer is sized for the longest digest, so the length must come from digest_bits: 256
       bits give 32 bytes. */
    return PyBytes_FromStringAndSize((const char *)digest, self->digest_bits / 8);
}

static PyObject *hash_hexdigest(HashObject *self, PyObject *Py_UNUSED(ignored)) {
    static const char digits[] = "0123456789abcdef";
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    char hex[2 * CURVEHASH_MAX_DIGEST_BYTES];
    unsigned i, count = self->digest_bits / 8;
    if (finish_copy(self, digest) != 0) return NULL;
    for (i = 0; i < count; ++i) {
        /* The high half of the byte comes first: 0x3f gives '3' and then 'f'. No terminating zero
           is written, so the length is passed when the string is made. */
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 15];
    }
    return PyUnicode_FromStringAndSize(hex, 2 * count);
}

static PyObject *hash_copy(HashObject *self, PyObject *Py_UNUSED(ignored)) {
    HashObject *copy = PyObject_New(HashObject, Py_TYPE(self));
    if (copy == NULL) return NULL;
    /* The copy starts without a lock and makes its own when it needs one. Sharing the pointer
       would have both objects free the same lock. */
    copy->lock = NULL;
    /* All pieces are copied under one hold of the lock, so that base, state and tail belong to the
       same point in the message. */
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
    /* The module reference is borrowed and must not be released, while restore is a new reference
       that the N in the format hands over to the result. */
    if (take_stock(self, spent, &merged, tail, &tail_bytes) == 0 &&
        (module = PyImport_AddModule("curvehash._curvehash")) != NULL &&
        (restore = PyObject_GetAttrString(module, "_restore")) != NULL) {
        /* The merged partial becomes the base of the remade object, so the state itself is not
           pickled. The # formats take Py_ssize_t lengths, hence the casts. */
        result = Py_BuildValue("N(Oy#y#KI)", restore, (PyObject *)Py_TYPE(self), (const char *)merged.bytes,
                               (Py_ssize_t)sizeof merged.bytes, (const char *)tail, (Py_ssize_t)tail_bytes,
                               (unsigned long long)self->first_block, self->threads);
    }
    PyMem_Free(spent);
    return result;
}

/* Carries the library's result code past read_file_range, whose outcome reports only that the
   consumer stopped. */
typedef struct {
    HashObject *self;
    int result;
} file_sink;

/* Runs on the thread that called read_file_range, with the object's lock held but not the GIL, so
   it must not raise or touch Python objects. Any failure becomes 1, which stops the reading. */
static int absorb_chunk(void *context, const unsigned char *bytes, size_t count) {
    file_sink *sink = context;
    sink->result = absorb(sink->self, bytes, count);
    return sink->result != CURVEHASH_OK;
}

/* update_file(file, offset=None, length=None) -> the bytes hashed. */
static PyObject *hash_update_file(HashObject *self, PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"file", "offset", "length", NULL};
    PyObject *file, *offset_given = Py_None, *length_given = Py_None;
    /* The defaults mean reading from the descriptor's own position to the end of the file. An
       offset of None leaves the -1 in place, and a length of None leaves UINT64_MAX. */
    file_range range = {-1, -1, UINT64_MAX, 0, 0};
    file_range_outcome outcome;
    file_sink sink = {self, CURVEHASH_OK};
    unsigned long long chunk;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|OO:update_file", keywords, &file, &offset_given,
                                     &length_given))
        return NULL;
    if ((range.fd = PyObject_AsFileDescriptor(file)) < 0) return NULL;
    if (offset_given != Py_None) {
        uint64_t offset;
        if (count_of(offset_given, "offset", INT64_MAX, &offset) != 0) return NULL;
        range.offset = (int64_t)offset;
    }
    /* The limit is one below UINT64_MAX, so a length that was asked for can't be mistaken for the
       value that means no length was given. */
    if (length_given != Py_None && count_of(length_given, "length", UINT64_MAX - 1, &range.length) != 0)
        return NULL;
    /* Four threads get 4 MiB chunks, and 32 or more get the 32 MiB ceiling. The cast widens the
       product first: in 32 bits, 4096 threads times 1 MiB would wrap to 0. */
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
    /* A hashing failure is reported ahead of a read error, as an overlapped read can end with both
       set. */
    if (outcome.consumer_result != 0) return raise_for(sink.result), NULL;
    if (outcome.read_errno != 0) {
        /* The failed read may have happened on the reader thread, and errno is per thread, so the
           value travels in the outcome and is put back for PyErr_SetFromErrno. */
        errno = outcome.read_errno;
        return PyErr_SetFromErrno(PyExc_OSError);
    }
    /* A short count is an error only if a length was given. Asking for 100 bytes of a file that
       ends after 60 raises EOFError, but those 60 are already in the object, so repeating the call
       would append data again. */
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

/* update_file takes a third argument for keywords, so its pointer is cast through a plain function
   type; METH_KEYWORDS makes the interpreter call it with all three. */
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

/* The attributes both types have. */
#define COMMON_ATTRIBUTES                                                                                        \
    {"name", (getter)hash_name, NULL, "The algorithm's name, such as \"curvehash-256\".", NULL},                 \
    {"digest_size", (getter)hash_digest_size, NULL, "The digest's length in bytes.", NULL},                      \
    {"block_size", (getter)hash_block_size, NULL, "The length in bytes of the blocks the message is cut into.", \
     NULL}

static PyGetSetDef hash_getset[] = {
    COMMON_ATTRIBUTES,
    {NULL, NULL, NULL, NULL, NULL},
};

/* There is no Py_TPFLAGS_BASETYPE, so Python code can't subclass the type. That suits hash_copy,
   which allocates by the object's type and fills in just the fields of HashObject. */
PyTypeObject HashType = {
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
    /* The boundary test uses the tail length taken together with the partial, not the live field,
       which another thread could have changed since. With 32-byte blocks, 70 bytes fed leave 6 in
       the tail and raise ValueError; 64 give a partial of two blocks. */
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

/* This is the start of the whole range, base included, not the block at which the state began; the
   two differ for an object remade from a pickle. */
static PyObject *partial_first_block(HashObject *self, void *Py_UNUSED(closure)) {
    return PyLong_FromUnsignedLongLong(self->first_block);
}

/* A range has result in place of digest and hexdigest. The other entries are the same functions
   CurveHash uses, which works because both types share one structure. */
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
    COMMON_ATTRIBUTES,
    {"first_block", (getter)partial_first_block, NULL, "The message block the range starts at.", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

/* Sizes and deallocator must stay in step with HashType, as new_object, hash_copy and the shared
   methods treat both types as the same HashObject. */
PyTypeObject PartialType = {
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
