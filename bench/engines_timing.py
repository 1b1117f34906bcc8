"""Timed runs of the engines over one large file, alternated round by round:
curvehashsum on every processor, curvehash.dask.file_digest on a
LocalCluster at several shard sizes, and curvehash_mpi_sum under mpirun.
Every digest is checked against curvehashsum's.

    PYTHONPATH=BUILD/python /usr/bin/python3 bench/engines_timing.py \\
        --build BUILD [--file PATH] [--gib 2] [--bits 384] [--workers 14] [--rounds 3]

BUILD is a build folder with the Python module for this interpreter,
curvehashsum and curvehash_mpi_sum (.ci/engines makes build/engines). The
file is made (random bytes) when it does not exist; it is read once before
the runs so that every run finds it in the page cache.
"""
import argparse
import logging
import os
import statistics
import subprocess
import time

import distributed

import curvehash.dask

MIB = 1 << 20


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--file", default="/tmp/curvehash-engines-timing.bin")
    parser.add_argument("--gib", type=float, default=2)
    parser.add_argument("--bits", type=int, default=384)
    parser.add_argument("--workers", type=int, default=14)
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()

    size = int(options.gib * (1 << 30))
    if not os.path.exists(options.file) or os.path.getsize(options.file) != size:
        with open(options.file, "wb") as f:
            for _ in range(0, size, 64 * MIB):
                f.write(os.urandom(min(64 * MIB, size - f.tell())))
    with open(options.file, "rb") as f:
        while f.read(64 * MIB):
            pass

    curvehashsum = os.path.join(options.build, "curvehashsum64", "curvehashsum")
    mpi_sum = os.path.join(options.build, "examples", "mpi", "curvehash_mpi_sum")
    one_per_worker = -(-size // (options.workers * 96)) * 96

    def run_program(command):
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout.split()[0]

    cluster = distributed.LocalCluster(n_workers=options.workers, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address=None, silence_logs=logging.ERROR)
    client = distributed.Client(cluster)
    runs = {
        "curvehashsum, all processors": lambda: run_program([curvehashsum, "-a", str(options.bits), options.file]),
        f"mpirun -n {options.workers} curvehash_mpi_sum": lambda: run_program(
            ["mpirun", "--allow-run-as-root", "-n", str(options.workers), mpi_sum, "-a", str(options.bits),
             options.file]),
    }
    for label, shard in [("the default size", None), ("24 MiB", 24 * MIB), ("6 MiB", 6 * MIB),
                         ("1.5 MiB", 3 * MIB // 2), ("one per worker", one_per_worker)]:
        runs[f"Dask, {options.workers} workers, shards of {label}"] = (
            lambda shard=shard: curvehash.dask.file_digest(options.file, options.bits, shard_bytes=shard).hexdigest())

    load = os.getloadavg()[0]
    expected = runs["curvehashsum, all processors"]()
    times = {label: [] for label in runs}
    for _ in range(options.rounds):
        for label, run in runs.items():
            start = time.perf_counter()
            digest = run()
            times[label].append(time.perf_counter() - start)
            if digest != expected:
                raise SystemExit(f"{label}: digest {digest}, curvehashsum gives {expected}")
    client.close()
    cluster.close()

    # The fastest round shows the engine with the least interference from
    # other work on the machine; the median, what a run meets.
    fastest_base = min(times["curvehashsum, all processors"])
    median_base = statistics.median(times["curvehashsum, all processors"])
    print(f"{size / (1 << 30):g} GiB, {options.bits} bits, {os.cpu_count()} processors, "
          f"{options.rounds} alternated rounds, load average {load:.1f} before, {os.getloadavg()[0]:.1f} after")
    print("| engine | fastest s | MB/s | against curvehashsum | median s | against curvehashsum |")
    print("|---|---|---|---|---|---|")
    for label, seconds in times.items():
        fastest, median = min(seconds), statistics.median(seconds)
        print(f"| {label} | {fastest:.2f} | {size / fastest / 1e6:.0f} | {fastest / fastest_base:.2f}x "
              f"| {median:.2f} | {median / median_base:.2f}x |")


if __name__ == "__main__":
    main()
