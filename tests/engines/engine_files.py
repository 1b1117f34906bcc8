"""Files for the engine tests and their digests as curvehashsum computes
them: sizes around the block lengths (16, 24 and 32 bytes, 96 for all
four digest lengths) and one of several shards."""
import os
import random
import subprocess

BITS = (224, 256, 384, 512)
SIZES = (0, 1, 95, 97, 3 * 2 ** 20 + 5)
BOUND_SECONDS = 120  # no engine run in these tests may take longer


def write_file(path, size, seed):
    with open(path, "wb") as f:
        f.write(random.Random(seed).randbytes(size))
    return path


def write_files(folder, sizes=SIZES, prefix="part"):
    """One file per size, named so that a glob lists them in this order."""
    return [write_file(os.path.join(folder, f"{prefix}{i:02d}.bin"), size, seed=size + i)
            for i, size in enumerate(sizes)]


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def curvehashsum_digest(bits, paths):
    """curvehashsum's hex digest of the concatenation of the files."""
    program = os.environ["CURVEHASHSUM"]
    if len(paths) == 1:
        run = subprocess.run([program, "-a", str(bits), paths[0]], capture_output=True, check=True,
                             timeout=BOUND_SECONDS)
    else:
        data = b"".join(read_file(p) for p in paths)
        run = subprocess.run([program, "-a", str(bits)], input=data, capture_output=True, check=True,
                             timeout=BOUND_SECONDS)
    return run.stdout.split()[0].decode()
