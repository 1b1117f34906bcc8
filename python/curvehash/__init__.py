"""The curve hash over the binary curves B-283, B-409 and B-571, in the
manner of hashlib.

The hash itself is the compiled extension curvehash._curvehash; this package
gives its names and the pure-Python helpers beside it. Submodules that need
other packages (such as curvehash.dask) are imported only when asked for.
"""
import io as _io
import os as _os
import stat as _stat

from curvehash._curvehash import (
    PARTIAL_SIZE,
    CurveHash,
    Partial,
    PartialInfo,
    __version__,
    block_size,
    curvehash_224,
    curvehash_256,
    curvehash_384,
    curvehash_512,
    merge_partials,
    neutral_partial,
    new,
    partial,
    partial_info,
    resume,
)

__all__ = [
    "PARTIAL_SIZE",
    "CurveHash",
    "Partial",
    "PartialInfo",
    "block_size",
    "curvehash_224",
    "curvehash_256",
    "curvehash_384",
    "curvehash_512",
    "file_digest",
    "file_partial",
    "merge_partials",
    "neutral_partial",
    "new",
    "partial",
    "partial_info",
    "resume",
]

# The read buffer of file_digest for a file it cannot read by descriptor.
_READ_BYTES = 1 << 20


def file_digest(fileobj, bits: int = 256, *, threads: int = 1) -> CurveHash:
    """A hash object fed with the rest of a binary file object, from its
    position to its end, which is where it leaves the position; as
    hashlib.file_digest. A regular file is read and hashed in C without the
    GIL (with threads > 1 the reads run beside the hashing); anything else
    with readinto() is read into a buffer."""
    h = new(bits, threads=threads)
    if not (hasattr(fileobj, "readinto") and hasattr(fileobj, "readable") and fileobj.readable()):
        raise ValueError(f"{fileobj!r} is not a file-like object in binary reading mode.")
    fd = _regular_descriptor(fileobj)
    if fd is not None:
        start = fileobj.tell()
        fileobj.seek(start + h.update_file(fd, start))
        return h
    buffer = bytearray(_READ_BYTES * max(1, min(threads, 16)))
    view = memoryview(buffer)
    while True:
        size = fileobj.readinto(buffer)
        if size is None:
            raise BlockingIOError("I/O operation would block.")
        if size == 0:
            return h
        h.update(view[:size])


def _regular_descriptor(fileobj):
    """The descriptor of a seekable file object on a regular file, or None."""
    try:
        fd = fileobj.fileno()
        if not fileobj.seekable() or not _stat.S_ISREG(_os.fstat(fd).st_mode):
            return None
    except (AttributeError, OSError, _io.UnsupportedOperation):
        return None
    return fd


def file_partial(bits: int, file, offset: int, length: int, *, threads: int = 1) -> bytes:
    """The partial of the `length` bytes of a file from byte `offset`, a
    range of whole blocks (ValueError otherwise), read and hashed in C
    without the GIL. file is a path, a descriptor, or has fileno(). A file
    that ends before the range does raises EOFError."""
    if length % block_size(bits):
        raise ValueError(f"curvehash: a range of {length} bytes does not hold whole blocks of {block_size(bits)}")
    p = partial(bits, offset=offset, threads=threads)
    if isinstance(file, (str, bytes, _os.PathLike)):
        with open(file, "rb", buffering=0) as f:
            p.update_file(f, offset, length)
    else:
        p.update_file(file, offset, length)
    return p.result()
