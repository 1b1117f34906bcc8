"""The process-pool example of the Python documentation, run as written on
files of several sizes: the empty file, less than one shard, and one shard
and a tail. (The runner of the documents' examples runs it on its own two
files; this test holds it to the sizes where it broke before.)"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

import curvehash

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLACES = [os.path.join(ROOT, "docs", "python.md"), os.path.join(ROOT, "README.md")]


def process_pool_example():
    """The Python code block that defines hash_file, and where it was found."""
    for place in PLACES:
        if os.path.exists(place):
            with open(place, encoding="utf-8") as doc:
                for block in re.findall(r"```python[^\n]*\n(.*?)```", doc.read(), re.S):
                    if "def hash_file(" in block:
                        return block, place
    raise AssertionError(f"no process-pool example (def hash_file) in {PLACES}")


class ProcessPoolExample(unittest.TestCase):
    def test_every_size(self):
        code, place = process_pool_example()
        shard = 96 << 16
        env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "example.py"), "w", encoding="utf-8") as example:
                example.write(code)
            # The example prints the digests of big.bin and small.bin.
            for sizes in [(0, 1), (shard + 5, 95)]:
                with self.subTest(place=place, sizes=sizes):
                    expected = []
                    for name, size in zip(["big.bin", "small.bin"], sizes):
                        data = bytes((7 * i + size) % 251 for i in range(size))
                        with open(os.path.join(folder, name), "wb") as f:
                            f.write(data)
                        expected.append(curvehash.new(384, data, threads=4).hexdigest())
                    run = subprocess.run([sys.executable, "example.py"], cwd=folder, env=env,
                                         capture_output=True, text=True, timeout=120)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    self.assertEqual(run.stdout.split(), expected)

if __name__ == "__main__":
    unittest.main()
