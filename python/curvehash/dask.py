"""One message hashed on a Dask cluster: a file, or several files one after
the other, read and hashed by the workers in shards and merged here.

    from distributed import Client
    import curvehash.dask

    client = Client()                     # or Client("tcp://scheduler:8786")
    h = curvehash.dask.file_digest("s3://bucket/logs/2024-*.gz", 384)
    print(h.hexdigest())

The digest is the one curvehash.new (and curvehashsum) gives the bytes of
the files joined in order. Each worker hashes its shards of whole blocks
into partials; the client merges them as they arrive and hashes the tail of
fewer than one block itself. Whatever the cluster refuses or loses (a task
that raised, a cancelled task, a worker lost more often than the scheduler
allows, a file changed while it was hashed) ends in an exception, never in
a digest.

This module needs Dask's `distributed` and `fsspec`; `import curvehash`
does not import it.
"""
import concurrent.futures
import dataclasses

import distributed
import fsspec
from dask.base import tokenize
from fsspec.implementations.local import LocalFileSystem

import curvehash

__all__ = ["file_digest", "DEFAULT_SHARD_BYTES", "SHARD_UNIT"]

# Shards are whole blocks at every digest length (16, 24 and 32 bytes).
SHARD_UNIT = 96
# Large enough that the scheduler's cost per task (about a millisecond) is
# lost in the hashing (about a second per shard on one processor).
DEFAULT_SHARD_BYTES = 24 << 20
# The default shards come in rounds of one per worker thread, at least this
# many rounds, so that the last round keeps every thread busy as the others
# did; a shard is never over DEFAULT_SHARD_BYTES, nor under the smallest
# default shard unless the message is smaller.
_LEAST_ROUNDS = 4
_SMALLEST_DEFAULT_SHARD = 1 << 20
# A shard of a file that is not local is read this many bytes at a time.
_READ_BYTES = 4 << 20
_GLOB_CHARACTERS = "*?["


@dataclasses.dataclass(frozen=True)
class _File:
    """One file of the message as the client found it: `identity` changes
    whenever the filesystem says the file changed (fsspec's ukey, size and
    modification time)."""
    fs: fsspec.AbstractFileSystem
    path: str
    size: int
    identity: tuple


@dataclasses.dataclass(frozen=True)
class _Piece:
    """`length` bytes of `file` from byte `offset`."""
    file: _File
    offset: int
    length: int


def file_digest(urlpath, bits=256, *, client=None, shard_bytes=None):
    """A finished hash object for the bytes of the files at `urlpath` joined
    in order, hashed on the cluster of `client` (by default the current
    one), as hashlib.file_digest gives one for a file object.

    urlpath: a path, a glob (its matches in sorted order), a URL fsspec
    opens, or a list of these. shard_bytes: the bytes of each task, a
    multiple of SHARD_UNIT (96); by default at most DEFAULT_SHARD_BYTES
    (24 MiB), sized so that the shards come in rounds of one per worker
    thread, four rounds at least.
    Raises what a task raised, distributed's KilledWorker for a task whose
    workers died too often, CancelledError for a task the cluster dropped,
    RuntimeError for a file that changed while it was hashed.
    """
    job = _Job(urlpath, bits, _current_client(client), shard_bytes)
    return job.finish(job.merge(job.submit()))


def _current_client(client):
    if client is None:
        try:
            client = distributed.Client.current()
        except ValueError:
            raise ValueError(
                "curvehash.dask.file_digest needs a Dask client and there is none: make one first, for "
                "instance `distributed.Client()` for a cluster on this machine or "
                "`distributed.Client('tcp://SCHEDULER:8786')` for a running one, or pass client=") from None
    if getattr(client, "asynchronous", False):
        raise TypeError("curvehash.dask.file_digest needs a client that is not asynchronous")
    return client


def _files(urlpath):
    if isinstance(urlpath, (list, tuple)):
        if not urlpath:
            raise ValueError("curvehash.dask.file_digest: the list of files is empty")
        return [f for item in urlpath for f in _files_of(item)]
    return _files_of(urlpath)


def _files_of(url):
    fs, path = fsspec.core.url_to_fs(str(url))
    if any(c in path for c in _GLOB_CHARACTERS) and not fs.isfile(path):
        paths = sorted(fs.glob(path))
        if not paths:
            raise FileNotFoundError(f"curvehash.dask.file_digest: no file matches {url}")
    else:
        paths = [path]
    return [_file(fs, p) for p in paths]


def _file(fs, path):
    info = fs.info(path)
    if info.get("type") != "file":
        raise IsADirectoryError(f"curvehash.dask.file_digest: {path} is not a file")
    return _File(fs, path, info["size"], _identity(fs, path, info))


def _identity(fs, path, info):
    modified = next((info[name] for name in ("mtime", "LastModified", "last_modified", "updated", "modified")
                     if name in info), None)
    return (fs.protocol, path, fs.ukey(path), info["size"], str(modified))


def _check_unchanged(file):
    try:
        now = _file(file.fs, file.path)
    except OSError as error:
        raise RuntimeError(f"curvehash.dask: {file.path} changed while it was hashed ({error})") from error
    if now.identity != file.identity:
        raise RuntimeError(f"curvehash.dask: {file.path} changed while it was hashed")


def _pieces(files, start, end):
    """The pieces of the files that hold bytes [start, end) of their join."""
    pieces, base = [], 0
    for f in files:
        first, last = max(start, base), min(end, base + f.size)
        if first < last:
            pieces.append(_Piece(f, first - base, last - first))
        base += f.size
    return pieces


def _hash_shard(bits, start, pieces):
    """On a worker: the partial of the pieces, the bytes of the message from
    byte `start` on."""
    p = curvehash.partial(bits, offset=start)
    for piece in pieces:
        _check_unchanged(piece.file)
        if isinstance(piece.file.fs, LocalFileSystem):
            # Read and hashed in C, without the GIL.
            with open(piece.file.path, "rb", buffering=0) as f:
                p.update_file(f, piece.offset, piece.length)
        else:
            _update_from(p, piece)
        _check_unchanged(piece.file)
    return p.result()


def _update_from(p, piece):
    """Hash the piece's bytes into p, a read at a time; the hash runs without
    the GIL, so the worker's other threads go on meanwhile."""
    buffer = memoryview(bytearray(min(piece.length, _READ_BYTES)))
    with piece.file.fs.open(piece.file.path, "rb") as f:
        f.seek(piece.offset)
        left = piece.length
        while left > 0:
            count = f.readinto(buffer[:min(left, len(buffer))])
            if not count:
                raise EOFError(f"curvehash.dask: {piece.file.path} ended before byte {piece.offset + piece.length}")
            p.update(buffer[:count])
            left -= count


class _Job:
    """One file_digest call: the files as found, the shards, and the client."""

    def __init__(self, urlpath, bits, client, shard_bytes):
        self.bits = bits
        self.block = curvehash.block_size(bits)  # ValueError for a length it does not know
        self.client = client
        self.files = _files(urlpath)
        total = sum(f.size for f in self.files)
        self.whole = total - total % self.block
        self.total = total
        self.shard_bytes = self._shard_bytes(shard_bytes)

    def _shard_bytes(self, given):
        if given is not None:
            if not isinstance(given, int) or given <= 0 or given % SHARD_UNIT:
                raise ValueError(f"curvehash.dask.file_digest: shard_bytes must be a positive multiple of "
                                 f"{SHARD_UNIT}, not {given!r}")
            return given
        threads = sum(self.client.nthreads().values())
        if threads == 0:
            return DEFAULT_SHARD_BYTES
        rounds = max(_LEAST_ROUNDS, -(-self.whole // (threads * DEFAULT_SHARD_BYTES)))
        shard = max(_SMALLEST_DEFAULT_SHARD, -(-self.whole // (rounds * threads)))
        return min(DEFAULT_SHARD_BYTES, -(-shard // SHARD_UNIT) * SHARD_UNIT)

    def shards(self):
        """(start, end) of every shard: whole multiples of SHARD_UNIT but for
        the last, which ends at the last whole block."""
        return [(start, min(start + self.shard_bytes, self.whole))
                for start in range(0, self.whole, self.shard_bytes)]

    def submit(self):
        """The shards' futures. A task's key names the digest length, the
        range and the identity of every file it reads, so that partials kept
        by the cluster from an earlier call are used again only for files the
        filesystem says have not changed since."""
        starts, piece_lists, keys = [], [], []
        for start, end in self.shards():
            pieces = _pieces(self.files, start, end)
            starts.append(start)
            piece_lists.append(pieces)
            identities = [(p.file.identity, p.offset, p.length) for p in pieces]
            keys.append(f"curvehash-shard-{tokenize(self.bits, start, end, identities)}")
        if not keys:
            return []
        return self.client.map(_hash_shard, [self.bits] * len(keys), starts, piece_lists, key=keys)

    def merge(self, futures):
        """The shards' partials merged as they arrive; on any failure the
        futures still running are cancelled and the failure is raised."""
        expected = {f.key: (end - start) // self.block for f, (start, end) in zip(futures, self.shards())}
        merged = curvehash.neutral_partial(self.bits)
        try:
            for future, result in distributed.as_completed(futures, with_results=True, loop=self.client.loop):
                # as_completed gives a cancelled task's CancelledError as its
                # result rather than raising it.
                if future.status != "finished" or not isinstance(result, bytes):
                    if isinstance(result, BaseException):
                        raise result
                    raise concurrent.futures.CancelledError(future.key)
                if tuple(curvehash.partial_info(result)) != (self.bits, expected.pop(future.key, None)):
                    raise RuntimeError(f"curvehash.dask: task {future.key} returned the partial of another range")
                merged = curvehash.merge_partials([merged, result])
        except BaseException:
            try:
                self.client.cancel([f for f in futures if not f.done()])
            except Exception:  # a lost scheduler: the failure to raise is the first one
                pass
            raise
        if expected:
            raise RuntimeError(f"curvehash.dask: {len(expected)} shards gave no partial")
        return merged

    def finish(self, merged):
        """The hash object: the merged shards resumed, then the tail, read
        here; every file checked once more."""
        tail = b"".join(_read(piece) for piece in _pieces(self.files, self.whole, self.total))
        for f in self.files:
            _check_unchanged(f)
        return curvehash.resume(merged, tail)


def _read(piece):
    with piece.file.fs.open(piece.file.path, "rb") as f:
        f.seek(piece.offset)
        data = f.read(piece.length)
    if len(data) != piece.length:
        raise RuntimeError(f"curvehash.dask: {piece.file.path} changed while it was hashed")
    return data
