"""curvehash.dask.file_digest on a LocalCluster of worker processes on this
machine's loopback: digests equal to curvehashsum's for files, globs and
lists, a worker killed mid-run, files changed between runs and during one,
and the cluster's refusals ending in exceptions."""
import concurrent.futures
import faulthandler
import logging
import os
import signal
import tempfile
import time
import unittest

from engine_files import BITS, BOUND_SECONDS, SIZES, curvehashsum_digest, write_file, write_files

try:
    import dask
    import distributed
    import curvehash.dask
except ImportError as error:
    if os.environ.get("CURVEHASH_ENGINES_REQUIRED") == "ON":
        raise
    raise unittest.SkipTest(f"Dask tests skipped: {error} (they need curvehash built for the interpreter "
                            "Debian's python3-distributed serves, such as -DCURVEHASH_PYTHON=/usr/bin/python3)")

WORKERS = 3
SHARD = 96 * 1024  # a small shard: many tasks, ranges across the files' seams


def local_cluster(workers):
    return distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                                    dashboard_address=None, silence_logs=logging.CRITICAL)


def kill_a_worker_mid_run(client, run):
    """Kill, by its pid, a worker that is hashing a shard of `run` (a future
    of a file_digest call on another thread); True if the run was still
    going then."""
    pids = client.run(os.getpid)
    deadline = time.monotonic() + BOUND_SECONDS
    while time.monotonic() < deadline and not run.done():
        busy = [w for w, keys in client.processing().items() if any(k.startswith("curvehash-shard-") for k in keys)]
        if busy:
            os.kill(pids[busy[0]], signal.SIGKILL)
            return not run.done()
        time.sleep(0.005)
    return False


class BoundedTest(unittest.TestCase):
    """Every test ends within the bound: past it the process prints every
    thread's stack and exits."""

    def setUp(self):
        faulthandler.dump_traceback_later(BOUND_SECONDS, exit=True)
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()
        faulthandler.cancel_dump_traceback_later()


class FileDigest(BoundedTest):
    @classmethod
    def setUpClass(cls):
        cls.cluster = local_cluster(WORKERS)
        cls.client = distributed.Client(cls.cluster, set_as_default=False)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()

    def digest(self, urlpath, bits, **options):
        return curvehash.dask.file_digest(urlpath, bits, client=self.client, **options)

    def test_files_globs_and_lists_give_curvehashsums_digest(self):
        paths = write_files(self.folder.name)
        # The list puts the large file first, so that the last whole block
        # and the tail fall among the small files.
        in_list = [paths[-1], paths[3], paths[1], paths[2], paths[0]]
        cases = [([p], p, {}) for p in paths]
        cases += [(paths, os.path.join(self.folder.name, "part*.bin"), {"shard_bytes": SHARD}),
                  (in_list, in_list, {"shard_bytes": SHARD}),
                  (in_list, ["file://" + p for p in in_list], {})]
        for files, urlpath, options in cases:
            for bits in BITS:
                with self.subTest(urlpath=urlpath, bits=bits, **options):
                    h = self.digest(urlpath, bits, **options)
                    self.assertEqual(h.name, f"curvehash-{bits}")
                    self.assertEqual(h.hexdigest(), curvehashsum_digest(bits, files))

    def test_default_shards_come_in_whole_rounds_of_whole_blocks(self):
        # Sparse files: only their sizes matter to the plan.
        threads = sum(self.client.nthreads().values())
        for size in [(2 << 30) + 5, (100 << 20) + 17, (10 << 30) + 1, (3 << 20) + 5]:
            for bits in BITS:
                with self.subTest(size=size, bits=bits):
                    path = os.path.join(self.folder.name, "sparse.bin")
                    with open(path, "wb") as f:
                        f.truncate(size)
                    shards = curvehash.dask._Job(path, bits, self.client, None).shards()
                    block = curvehash.block_size(bits)
                    self.assertEqual(shards[-1][1], size - size % block)
                    self.assertEqual([start for start, _ in shards[1:]], [end for _, end in shards[:-1]])
                    self.assertTrue(all(start % 96 == 0 for start, _ in shards))
                    self.assertTrue(all(end - start <= curvehash.dask.DEFAULT_SHARD_BYTES for start, end in shards))
                    if size > threads * curvehash.dask.DEFAULT_SHARD_BYTES:
                        self.assertEqual(len(shards) % threads, 0)

    def test_the_current_client_or_a_clear_error(self):
        path = write_file(os.path.join(self.folder.name, "some.bin"), 1000, seed=2)
        with self.assertRaisesRegex(ValueError, r"needs a Dask client.*distributed\.Client\(\)"):
            curvehash.dask.file_digest(path)
        with self.client.as_current():
            self.assertEqual(curvehash.dask.file_digest(path).hexdigest(), curvehashsum_digest(256, [path]))

    def test_bad_arguments(self):
        path = write_file(os.path.join(self.folder.name, "some.bin"), 1000, seed=3)
        cases = [
            (path, {"bits": 255}, ValueError),
            (path, {"shard_bytes": 100}, ValueError),
            (path, {"shard_bytes": 0}, ValueError),
            (os.path.join(self.folder.name, "missing.bin"), {}, FileNotFoundError),
            (os.path.join(self.folder.name, "nothing*.bin"), {}, FileNotFoundError),
            (self.folder.name, {}, IsADirectoryError),
            ([], {}, ValueError),
        ]
        for urlpath, options, error in cases:
            with self.subTest(urlpath=urlpath, **options):
                with self.assertRaises(error):
                    curvehash.dask.file_digest(urlpath, client=self.client, **options)

    def test_a_worker_killed_mid_run_leaves_the_digest_right(self):
        path = write_file(os.path.join(self.folder.name, "large.bin"), 48 << 20, seed=4)
        with concurrent.futures.ThreadPoolExecutor(1) as pool:
            run = pool.submit(self.digest, path, 256, shard_bytes=96 * 10923)
            self.assertTrue(kill_a_worker_mid_run(self.client, run), "the run ended before a worker was killed")
            self.assertEqual(run.result(timeout=BOUND_SECONDS).hexdigest(), curvehashsum_digest(256, [path]))
        self.client.wait_for_workers(WORKERS, timeout=BOUND_SECONDS)  # the nanny restarts it

    def test_a_file_rewritten_in_place_gives_the_new_digest(self):
        path = write_file(os.path.join(self.folder.name, "changing.bin"), 3 << 20, seed=5)
        # An earlier job's partials of the old content stay on the cluster
        # while it holds them; they must not meet the new content.
        held = curvehash.dask._Job(path, 256, self.client, SHARD).submit()
        self.client.gather(held)
        old = self.digest(path, 256, shard_bytes=SHARD).hexdigest()
        self.assertEqual(old, curvehashsum_digest(256, [path]))
        before = os.stat(path)
        with open(path, "r+b") as f:
            f.write(b"\xff" * 4096)  # the same size, other bytes
        os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns + 1_000_000_000))
        new = self.digest(path, 256, shard_bytes=SHARD).hexdigest()
        self.assertEqual(new, curvehashsum_digest(256, [path]))
        self.assertNotEqual(new, old)
        del held

    def test_a_file_changed_during_a_run_is_refused(self):
        path = write_file(os.path.join(self.folder.name, "changing.bin"), 1 << 20, seed=6)
        # Changed after the files were listed, before the workers read it.
        job = curvehash.dask._Job(path, 384, self.client, SHARD)
        write_file(path, 1 << 20, seed=7)
        os.utime(path, ns=(0, 1))
        with self.assertRaisesRegex(RuntimeError, "changed while it was hashed"):
            job.merge(job.submit())
        # Changed after the workers read it, before the tail was read.
        job = curvehash.dask._Job(path, 384, self.client, SHARD)
        merged = job.merge(job.submit())
        with open(path, "ab") as f:
            f.write(b"more")
        with self.assertRaisesRegex(RuntimeError, "changed while it was hashed"):
            job.finish(merged)

    def test_cancelled_tasks_are_an_exception_not_a_digest(self):
        # as_completed gives a cancelled task's error as its result; the
        # merge must raise it rather than go on without the shard.
        path = write_file(os.path.join(self.folder.name, "some.bin"), 1 << 20, seed=9)
        job = curvehash.dask._Job(path, 224, self.client, SHARD)
        futures = job.submit()
        self.client.cancel(futures[:2])
        with self.assertRaises(concurrent.futures.CancelledError):
            job.merge(futures)


class NoRetries(BoundedTest):
    """A scheduler that gives up on a task the first time its worker dies."""

    @classmethod
    def setUpClass(cls):
        with dask.config.set({"distributed.scheduler.allowed-failures": 0}):
            cls.cluster = local_cluster(2)
        cls.client = distributed.Client(cls.cluster, set_as_default=False)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()

    def test_a_lost_task_is_an_exception_not_a_digest(self):
        path = write_file(os.path.join(self.folder.name, "large.bin"), 32 << 20, seed=8)
        with concurrent.futures.ThreadPoolExecutor(1) as pool:
            run = pool.submit(curvehash.dask.file_digest, path, 512, client=self.client, shard_bytes=96 * 10923)
            self.assertTrue(kill_a_worker_mid_run(self.client, run), "the run ended before a worker was killed")
            with self.assertRaises(distributed.KilledWorker):
                run.result(timeout=BOUND_SECONDS)


if __name__ == "__main__":
    unittest.main()
