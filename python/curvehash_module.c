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
 * The objects are in hash_object.c, the conversions of arguments in
 * arguments.c, the reading of files in file_reader.c.
 */
#include "arguments.h"
#include "hash_object.h"

/* Exposes the hash to Python: constructors for hash and range objects, functions on finished
   partials, and the module's setup. The constructors convert their arguments, create an object
   with new_object and pass it with the optional data through fed, whose result they return.
   Merging, the neutral partial and partial_info make no such object; they work on 200-byte
   partials held in local variables, which are checked before use. On import the library's own
   setup check comes first, then the types are made ready, and only then is the module created and
   filled. This structure type is static and stays zeroed until that import step fills it in. */
static PyTypeObject PartialInfoType;

/* Shared end of new() and the named constructors. digest_bits must already be one of the four
   supported lengths, as it is cast and passed on without a test. The message starts at block 0 and
   no partial is given, unlike in module_resume. */
static PyObject *make_hash(long digest_bits, PyObject *data, PyObject *threads_given) {
    unsigned threads;
    if (threads_of(threads_given, &threads) != 0) return NULL;
    return fed(new_object(&HashType, (unsigned)digest_bits, threads, 0, NULL), data);
}

/* Both first_block and offset are optional to the parser, so that either can be left out;
   first_block_of then insists on exactly one. Arguments behind the $ in the format can be given by
   keyword only. */
static PyObject *module_partial(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"bits", "first_block", "data", "offset", "threads", NULL};
    PyObject *bits, *first = NULL, *data = NULL, *offset = NULL, *threads_given = NULL;
    uint64_t first_block;
    unsigned threads;
    long digest_bits;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|OO$OO:partial", keywords, &bits, &first, &data, &offset,
                                     &threads_given))
        return NULL;
    /* Must come before first_block_of, which divides an offset by the block length of this digest
       length: offset 96 is block 6 at 256 bits, block 4 at 384 and block 3 at 512. */
    if ((digest_bits = digest_bits_of(bits)) < 0) return NULL;
    if (first_block_of(first, offset, (unsigned)digest_bits, &first_block) != 0) return NULL;
    if (threads_of(threads_given, &threads) != 0) return NULL;
    return fed(new_object(&PartialType, (unsigned)digest_bits, threads, first_block, NULL), data);
}

/* Also called by module_merge_partials for an empty list, with a NULL module, so the module
   argument has to stay unused. */
static PyObject *module_neutral_partial(PyObject *Py_UNUSED(module), PyObject *bits) {
    curvehash_partial neutral;
    long digest_bits = digest_bits_of(bits);
    if (digest_bits < 0) return NULL;
    if (raise_for(curvehash_partial_neutral(&neutral, (unsigned)digest_bits)) != 0) return NULL;
    return partial_bytes(&neutral);
}

/* Folds the iterable into one partial: the first item is read straight into merged, each later one
   into next and then merged in. Items are taken one at a time, so a generator works as well as a
   list. An error at any item ends the loop and discards what was merged so far. */
static PyObject *module_merge_partials(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"results", "bits", NULL};
    PyObject *results, *bits = Py_None, *item, *iterator;
    curvehash_partial merged, next;
    long wanted_bits = 0;
    Py_ssize_t count = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$O:merge_partials", keywords, &results, &bits)) return NULL;
    /* After this, wanted_bits is 0 when no length was asked for, which cannot be mistaken for a
       real one since digest_bits_of returns only the four lengths or -1. */
    if (bits != Py_None && (wanted_bits = digest_bits_of(bits)) < 0) return NULL;
    if ((iterator = PyObject_GetIter(results)) == NULL) return NULL;
    while ((item = PyIter_Next(iterator)) != NULL) {
        curvehash_partial *read = count == 0 ? &merged : &next;
        unsigned digest_bits;
        uint64_t blocks[2];
        /* The check by info_of is needed even though merging checks too: with a single item no
           merge takes place, and its bytes would otherwise be returned unchecked. The order
           matters, since info_of reads what partial_of has copied. */
        const int failed = partial_of(item, read) != 0 || info_of(read, &digest_bits, blocks) != 0;
        /* The bytes are already copied into read, so the item can go before the outcome is looked
           at, and no exit from the loop has to release it. */
        Py_DECREF(item);
        if (failed) break;
        /* digest_bits is set only when both conversions succeeded, hence the test after the break.
           With bits given, this also covers a first or only partial, which is never compared with
           another one. */
        if (wanted_bits != 0 && digest_bits != (unsigned long)wanted_bits) {
            PyErr_Format(PyExc_ValueError, "curvehash: a partial of %u bits among partials of %ld bits", digest_bits,
                         wanted_bits);
            break;
        }
        /* Both partials have passed info_of by now, so what remains is a mix of lengths or too
           large a sum of counts. Without bits, a 256-bit partial followed by a 224-bit one fails
           here, although both use the same curve. */
        if (count > 0 && curvehash_partial_merge(&merged, &next) != CURVEHASH_OK) {
            PyErr_SetString(PyExc_ValueError,
                            "curvehash: the partials cannot be merged (their digest lengths differ, or together "
                            "they hold more blocks than a message can)");
            break;
        }
        ++count;
    }
    Py_DECREF(iterator);
    /* PyIter_Next returns NULL both at the end and when the iterator raises, and every break above
       leaves an exception set. This one test therefore separates a complete merge from all of
       those failures. */
    if (PyErr_Occurred()) return NULL;
    /* An empty list names no digest length, so the neutral partial can be made only when bits was
       given. */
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
    /* Joins the two 64-bit halves into one Python int as high * 2**64 + low: halves of 5 (low) and
       1 (high) give 2**64 + 5. Each step runs only if its operands exist, so a failed allocation
       carries through to a NULL count with its exception set, and the releases below accept NULL. */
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
        /* Until it is stored in info, count is still owned here and has to be released by hand. */
        Py_DECREF(count);
        return NULL;
    }
    /* Storing an item hands its reference over to info. If making this int fails, the slot holds
       NULL and the exception is noticed after both slots are filled; releasing info then releases
       count too, so count must not be released again. */
    PyStructSequence_SET_ITEM(info, 0, PyLong_FromUnsignedLong(digest_bits));
    PyStructSequence_SET_ITEM(info, 1, count);
    if (PyErr_Occurred()) {
        Py_DECREF(info);
        return NULL;
    }
    return info;
}

/* The check by digest_bits_of is what rejects a length such as 300, because block_bytes alone
   would answer 16 for it. */
static PyObject *module_block_size(PyObject *Py_UNUSED(module), PyObject *bits) {
    long digest_bits = digest_bits_of(bits);
    if (digest_bits < 0) return NULL;
    return PyLong_FromUnsignedLong(block_bytes((unsigned)digest_bits));
}

/* There is no bits argument, since the partial carries its digest length; the 0 passed to
   new_object stands in that place. Data, if given, is the part of the message that follows the
   merged blocks. */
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
    PyObject *given, *tail, *first_given, *threads_given;
    uint64_t first_block;
    curvehash_partial base;
    unsigned threads;
    HashObject *self;
    if (!PyArg_ParseTuple(args, "OOOOO:_restore", &type, &given, &tail, &first_given, &threads_given)) return NULL;
    if (count_of(first_given, "first_block", UINT64_MAX, &first_block) != 0) return NULL;
    /* Only the two exact types pass, compared by address, so a subclass is refused as well. The
       pointer came from an unchecked argument and must not be used as a type before this test. */
    if (type != &HashType && type != &PartialType) {
        PyErr_SetString(PyExc_TypeError, "_restore makes curvehash.CurveHash and curvehash.Partial objects only");
        return NULL;
    }
    /* The first block has a meaning only for a range object; a hash object has to hold its message
       from the start. */
    if (type == &HashType && first_block != 0) {
        PyErr_SetString(PyExc_ValueError, "curvehash: a hash object's message starts at block 0");
        return NULL;
    }
    if (partial_of(given, &base) != 0 || threads_of(threads_given, &threads) != 0) return NULL;
    /* The digest length comes with the partial, so it is read from the new object for the tail
       test below rather than from an argument. */
    self = new_object(type, 0, threads, first_block, &base);
    if (self == NULL) return NULL;
    /* The partial covers whole blocks, so what is left over for the tail is less than one block:
       at 256 bits a tail of 15 bytes is accepted and one of 16 is refused. */
    if (PyObject_Length(tail) >= (Py_ssize_t)block_bytes(self->digest_bits)) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "curvehash: a tail is shorter than a block");
        Py_DECREF(self);
        return NULL;
    }
    return fed(self, tail);
}

/* Leaving bits out gives 256. Passing None is not the same as leaving it out: it reaches
   digest_bits_of and raises TypeError, whereas merge_partials takes None as not given. */
static PyObject *module_new(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {
    static char *keywords[] = {"bits", "data", "threads", NULL};
    PyObject *bits = NULL, *data = NULL, *threads = NULL;
    long digest_bits = 256;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|OO$O:new", keywords, &bits, &data, &threads)) return NULL;
    if (bits != NULL && (digest_bits = digest_bits_of(bits)) < 0) return NULL;
    return make_hash(digest_bits, data, threads);
}

/* Defines one constructor per digest length. BITS is pasted into the function name and into the
   name shown in argument errors, so 224 gives module_224 and curvehash_224. The number goes to
   make_hash without a check, so only supported lengths may be used here. */
#define NAMED_CONSTRUCTOR(BITS)                                                                              \
    static PyObject *module_##BITS(PyObject *Py_UNUSED(module), PyObject *args, PyObject *kwargs) {          \
        static char *keywords[] = {"data", "threads", NULL};                                               \
        PyObject *data = NULL, *threads = NULL;                                                              \
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$O:curvehash_" #BITS, keywords, &data, &threads)) \
            return NULL;                                                                                     \
        return make_hash(BITS, data, threads);                                                               \
    }
/* Each length listed here needs its NAMED_ENTRY in the method table to be reachable from Python. A
   new length would also have to be known to digest_bits_of and block_bytes. */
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

/* The order fixes the positions that module_partial_info fills by number: 0 for bits, 1 for
   blocks. Change both together. The entry with a NULL name ends the list. */
static PyStructSequence_Field partial_info_fields[] = {
    {"bits", "the digest length in bits"},
    {"blocks", "the number of message blocks the partial holds"},
    {NULL, NULL},
};

/* The last number is how many fields count as tuple items. With 2 both do, so a result unpacks as
   (bits, blocks) besides having named attributes. */
static PyStructSequence_Desc partial_info_desc = {
    "curvehash.PartialInfo",
    "What a partial holds: its digest length and its block count.",
    partial_info_fields,
    2,
};

/* A size of -1 tells Python that the module keeps its state in globals, here the static type
   objects, and so does not support several independent instances through sub-interpreters. */
static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    .m_name = "curvehash._curvehash",
    .m_doc = "The curve hash over the binary curves B-283, B-409 and B-571, in the manner of hashlib.",
    .m_size = -1,
    .m_methods = module_methods,
};

/* PyModule_AddObject takes over a reference only when it succeeds. The reference is therefore
   added first and dropped again by hand on failure, which keeps the count of the static type
   balanced either way. */
static int add_type(PyObject *module, const char *name, PyTypeObject *type) {
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, (PyObject *)type) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

/* Returns the filled module, or NULL with an exception set, which makes the import fail. */
PyMODINIT_FUNC PyInit__curvehash(void) {
    PyObject *module;
    /* Asked before anything is created: if the library cannot work with the chosen field
       arithmetic path, the import fails with its message, instead of each constructor failing
       later with a less telling error. */
    const char *setup_error = curvehash_setup_error();
    if (setup_error != NULL) {
        PyErr_SetString(PyExc_ImportError, setup_error);
        return NULL;
    }
    /* Both types have to be ready before they are added to the module, because instances can be
       made from them as soon as Python code sees them. */
    if (PyType_Ready(&HashType) < 0 || PyType_Ready(&PartialType) < 0) return NULL;
    /* A NULL tp_name means the structure type has not been filled in yet. If this function runs
       again in the same process, the test keeps a type that may already have instances from being
       initialised a second time. */
    if (PartialInfoType.tp_name == NULL && PyStructSequence_InitType2(&PartialInfoType, &partial_info_desc) < 0)
        return NULL;
    module = PyModule_Create(&module_def);
    if (module == NULL) return NULL;
    /* The conditions run from left to right and stop at the first failure. Releasing the module
       then also releases what was added to it so far. */
    if (add_type(module, "CurveHash", &HashType) < 0 || add_type(module, "Partial", &PartialType) < 0 ||
        add_type(module, "PartialInfo", &PartialInfoType) < 0 ||
        PyModule_AddStringConstant(module, "__version__", curvehash_version()) < 0 ||
        PyModule_AddIntConstant(module, "PARTIAL_SIZE", CURVEHASH_PARTIAL_BYTES) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
