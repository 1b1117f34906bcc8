"""The curve hash over the binary curves B-283, B-409 and B-571, in the
manner of hashlib.

The hash itself is the compiled extension curvehash._curvehash; this package
gives its names and the pure-Python helpers beside it. Submodules that need
other packages (such as curvehash.dask) are imported only when asked for.
"""
from curvehash._curvehash import (
    PARTIAL_SIZE,
    CurveHash,
    Partial,
    __version__,
    curvehash_224,
    curvehash_256,
    curvehash_384,
    curvehash_512,
    merge_partials,
    new,
    partial,
    resume,
)

__all__ = [
    "PARTIAL_SIZE",
    "CurveHash",
    "Partial",
    "curvehash_224",
    "curvehash_256",
    "curvehash_384",
    "curvehash_512",
    "merge_partials",
    "new",
    "partial",
    "resume",
]
