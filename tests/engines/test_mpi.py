"""curvehash_mpi_sum under mpirun on this machine (loopback only): the line
curvehashsum prints, and no digest whenever a rank fails or the ranks
disagree."""
import os
import subprocess
import sys
import tempfile
import unittest

from engine_files import BITS, BOUND_SECONDS, curvehashsum_digest, write_file

RANKS = 4


def mpirun(*layouts, program=None):
    """Run one job: each layout is (ranks, arguments) for one part of it
    (mpirun's colon-separated form), of curvehash_mpi_sum or `program`."""
    command = [os.environ["MPIEXEC"], "--allow-run-as-root", "--oversubscribe"]
    for i, (ranks, arguments) in enumerate(layouts):
        if i > 0:
            command.append(":")
        command += ["-n", str(ranks), *(program or [os.environ["CURVEHASH_MPI_SUM"]]), *arguments]
    # Loopback only: shared memory between the ranks, and mpirun's own
    # channel on lo. A job whose rank exits with a failure ends without
    # mpirun's grace second before it kills the ranks (they have all ended).
    environment = dict(os.environ, OMPI_MCA_btl="self,vader", OMPI_MCA_oob_tcp_if_include="lo",
                       OMPI_MCA_btl_tcp_if_include="lo", OMPI_MCA_odls_base_sigkill_timeout="0")
    return subprocess.run(command, capture_output=True, text=True, env=environment, timeout=BOUND_SECONDS)


@unittest.skipUnless(os.environ.get("CURVEHASH_MPI_SUM"), "curvehash_mpi_sum was not built (no MPI found)")
class MpiSum(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        # 97 bytes are fewer whole 32-byte blocks than there are ranks, so
        # one rank hashes an empty range.
        cls.files = {size: write_file(os.path.join(cls.folder.name, f"file{size}.bin"), size, seed=size)
                     for size in (0, 1, 95, 97, 3 * 2 ** 20 + 5)}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_digest_lines_are_curvehashsums(self):
        paths = list(self.files.values())
        for bits in BITS:
            with self.subTest(bits=bits):
                run = mpirun((RANKS, ["-a", str(bits), *paths]))
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout, "".join(f"{curvehashsum_digest(bits, [p])}  {p}\n" for p in paths))

    def test_a_name_is_escaped_as_curvehashsum_escapes_it(self):
        path = write_file(os.path.join(self.folder.name, "back\\slash"), 40, seed=1)
        run = mpirun((RANKS, [path]))
        self.assertEqual(run.returncode, 0, run.stderr)
        expected = subprocess.run([os.environ["CURVEHASHSUM"], path], capture_output=True, text=True).stdout
        self.assertEqual(run.stdout, expected)
        self.assertTrue(run.stdout.startswith("\\"))

    def test_a_failed_rank_gives_no_digest_for_that_file_only(self):
        big, other = self.files[3 * 2 ** 20 + 5], self.files[97]
        missing = os.path.join(self.folder.name, "missing.bin")
        # Ranks 0 to 3 name the files in turn: the first is missing on rank
        # 0, the second on rank 3, the third has another size on rank 3, and
        # the fourth is the same everywhere.
        run = mpirun((1, [missing, big, big, big]), (2, [big, big, big, big]), (1, [big, missing, other, big]))
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(run.stdout, f"{curvehashsum_digest(256, [big])}  {big}\n")
        for message in [f"rank 0: {missing}: No such file or directory",
                        f"rank 3: {missing}: No such file or directory",
                        f"rank 3: {other}: its size here differs from rank 0's",
                        f"{big}: a range failed or the partials could not be merged; no digest"]:
            self.assertIn(message, run.stderr)

    def test_a_merge_refused_inside_the_reduction_gives_no_digest(self):
        # Two digest lengths: the partials cannot be merged, the operation
        # marks its result and rank 0 refuses it.
        big = self.files[3 * 2 ** 20 + 5]
        run = mpirun((2, ["-a", "256", big]), (2, ["-a", "384", big]))
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(run.stdout, "")
        self.assertIn("the partials could not be merged; no digest", run.stderr)

    def test_usage_errors(self):
        # A program run without mpirun is a job of one rank.
        for arguments, message in [(["-a", "255", self.files[1]], "invalid digest length: '255'"),
                                   (["-x", self.files[1]], "unknown option '-x'"),
                                   (["-a"], "option '-a' needs a digest length"),
                                   ([], "Usage: ")]:
            with self.subTest(arguments=arguments):
                run = subprocess.run([os.environ["CURVEHASH_MPI_SUM"], *arguments], capture_output=True,
                                     text=True, timeout=BOUND_SECONDS)
                self.assertEqual(run.returncode, 2)
                self.assertEqual(run.stdout, "")
                self.assertIn(message, run.stderr)
        run = mpirun((1, [self.files[1]]), (1, [self.files[1], self.files[95]]))
        self.assertEqual(run.returncode, 2)
        self.assertIn("the ranks were given different numbers of files", run.stderr)


def has_mpi4py():
    return subprocess.run([sys.executable, "-c", "import curvehash, mpi4py"], capture_output=True).returncode == 0


@unittest.skipUnless(has_mpi4py(), f"mpi4py or the curvehash module is not there for {sys.executable}")
class Mpi4pyRecipe(unittest.TestCase):
    PROGRAM = [sys.executable, os.path.join(os.path.dirname(__file__), "..", "..", "examples", "mpi",
                                            "curvehash_mpi4py.py")]

    def test_the_recipe_prints_curvehashsums_line(self):
        with tempfile.TemporaryDirectory() as folder:
            for size, bits in [(97, 512), (3 * 2 ** 20 + 5, 384)]:
                with self.subTest(size=size, bits=bits):
                    path = write_file(os.path.join(folder, f"file{size}.bin"), size, seed=size)
                    run = mpirun((RANKS, [str(bits), path]), program=self.PROGRAM)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    self.assertEqual(run.stdout, f"{curvehashsum_digest(bits, [path])}  {path}\n")

    def test_a_refused_merge_gives_no_digest(self):
        with tempfile.TemporaryDirectory() as folder:
            path = write_file(os.path.join(folder, "file.bin"), 5000, seed=1)
            run = mpirun((2, ["256", path]), (2, ["384", path]), program=self.PROGRAM)
            self.assertNotEqual(run.returncode, 0)
            self.assertEqual(run.stdout, "")
            # Rank 0's resume refuses the marked result.
            self.assertIn("curvehash.resume(", run.stderr)
            self.assertIn("ValueError", run.stderr)


if __name__ == "__main__":
    unittest.main()
