"""curvehash_mpi_sum in Python: one file hashed by every rank of an MPI job.

    mpirun -n RANKS python3 curvehash_mpi4py.py BITS FILE

Each rank hashes one run of whole blocks; Reduce merges the partials at
rank 0 under a commutative operation over a contiguous type of PARTIAL_SIZE
bytes, which marks its result failed ("FAIL" in place of the format tag)
when a merge fails; rank 0 resumes the result, which refuses a failed one,
adds the tail and prints curvehashsum's line.
"""
import os
import sys

from mpi4py import MPI

import curvehash

FAILED = b"FAIL" + bytes(curvehash.PARTIAL_SIZE - 4)


def merge(incoming, inout, datatype):
    try:
        merged = curvehash.merge_partials([bytes(incoming), bytes(inout)])
    except ValueError:
        merged = FAILED
    memoryview(inout).cast("B")[:] = merged


bits, path = int(sys.argv[1]), sys.argv[2]
comm, block = MPI.COMM_WORLD, curvehash.block_size(bits)
blocks = os.path.getsize(path) // block
first, end = blocks * comm.rank // comm.size, blocks * (comm.rank + 1) // comm.size
mine = curvehash.file_partial(bits, path, first * block, (end - first) * block)

element = MPI.BYTE.Create_contiguous(curvehash.PARTIAL_SIZE).Commit()
merged = bytearray(curvehash.PARTIAL_SIZE)
comm.Reduce([mine, 1, element], [merged, 1, element], op=MPI.Op.Create(merge, commute=True), root=0)
if comm.rank == 0:
    with open(path, "rb") as f:
        f.seek(blocks * block)
        h = curvehash.resume(bytes(merged), f.read())  # ValueError for a failed merge
    print(f"{h.hexdigest()}  {path}")
