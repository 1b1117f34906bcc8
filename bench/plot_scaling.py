#!/usr/bin/python3
"""Measure curvehashsum's throughput against its thread count, for the four
digest lengths, beside sha256sum and b2sum, and draw it as a PNG.

  bench/plot_scaling.py [--program PATH] [--size MIB] [--runs N] [--output PNG]

Runs on the machine at hand, on a file of random bytes in the page cache
(wall time, output to /dev/null, the median of --runs rounds; each round
runs every configuration once, so a burst of load from other work spreads
over all of them). The picture names the processor, the processors this
process may use, the load average when the runs began, and the date. Needs
Debian's python3-matplotlib (hence /usr/bin/python3).
"""

import argparse
import os
import platform
import statistics
import subprocess
import tempfile
import time
from datetime import date
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
DIGEST_BITS = (224, 256, 384, 512)


def processor_name():
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or platform.machine()


def thread_counts(processors):
    counts = [1, 2, 4, 6, 8, 10, 12, 16, 24, 32, 48, 64]
    return [c for c in counts if c < processors] + [processors]


def timed(command, path):
    start = time.perf_counter()
    subprocess.run([*command, str(path)], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", type=Path, default=REPO / "build/release/curvehashsum64/curvehashsum",
                        help="the curvehashsum to measure (default: the optimised build's)")
    parser.add_argument("--size", type=int, default=128, help="file size in MiB (default 128)")
    parser.add_argument("--runs", type=int, default=5, help="rounds; each point is their median (default 5)")
    parser.add_argument("--output", type=Path, default=REPO / "docs/scaling.png", help="the PNG to write")
    args = parser.parse_args()

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    processors = len(os.sched_getaffinity(0))
    counts = thread_counts(processors)
    configs = [(f"curvehashsum -a {bits}", bits, threads,
                [str(args.program), "-a", str(bits), "--threads", str(threads)])
               for bits in DIGEST_BITS for threads in counts]
    configs += [(tool, None, 1, [tool]) for tool in ("sha256sum", "b2sum")]

    with tempfile.NamedTemporaryFile(prefix="scaling-", suffix=".bin") as data:
        data.write(os.urandom(args.size << 20))
        data.flush()
        Path(data.name).read_bytes()  # into the page cache
        load = os.getloadavg()[0]
        times = {name_threads: [] for name_threads in ((c[0], c[2]) for c in configs)}
        for round_number in range(args.runs):
            for name, _, threads, command in configs:
                times[(name, threads)].append(timed(command, data.name))
            print(f"round {round_number + 1} of {args.runs} done", flush=True)

    megabytes = (args.size << 20) / 1e6
    rate = {key: megabytes / statistics.median(values) for key, values in times.items()}

    print(f"\n| threads | {' | '.join(f'-a {bits}' for bits in DIGEST_BITS)} |")
    print(f"|---|{'---|' * len(DIGEST_BITS)}")
    for threads in counts:
        cells = " | ".join(f"{rate[(f'curvehashsum -a {bits}', threads)]:.0f}" for bits in DIGEST_BITS)
        print(f"| {threads} | {cells} |")
    for tool in ("sha256sum", "b2sum"):
        print(f"{tool}: {rate[(tool, 1)]:.0f} MB/s")

    figure, axes = plt.subplots(figsize=(8, 5), dpi=100)
    for bits in DIGEST_BITS:
        axes.plot(counts, [rate[(f"curvehashsum -a {bits}", t)] for t in counts], marker="o",
                  label=f"curvehashsum -a {bits}")
    for tool, style in (("sha256sum", "--"), ("b2sum", ":")):
        axes.axhline(rate[(tool, 1)], color="grey", linestyle=style, label=f"{tool} (one thread)")
    axes.set_xlabel("curvehashsum --threads")
    axes.set_ylabel("MB/s (10^6 bytes per second)")
    axes.set_xticks(counts)
    axes.set_ylim(bottom=0)
    axes.grid(True, alpha=0.3)
    axes.legend(loc="upper left", fontsize="small")
    axes.set_title("Throughput against thread count", fontsize="medium")
    figure.text(0.01, 0.01,
                f"{processor_name()}, {processors} processors available, {date.today().isoformat()}; "
                f"{args.size} MiB file in the page cache, median of {args.runs} runs; "
                f"load average {load:.1f} at the start (shared machine)",
                fontsize="x-small", color="dimgrey")
    figure.tight_layout(rect=(0, 0.03, 1, 1))
    args.output.parent.mkdir(parents=True, exist_ok=True)
    figure.savefig(args.output)
    print(f"wrote {args.output}")


if __name__ == "__main__":
    main()
