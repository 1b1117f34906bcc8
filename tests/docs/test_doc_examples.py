"""tools/run_doc_examples.py on small documents, one per case: what it runs,
what it compares, and what makes it fail. CTest passes the build folder in
CURVEHASH_BUILD_DIR."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
RUNNER = REPO / "tools" / "run_doc_examples.py"
FENCE = "```"

# (document name, Markdown text, the runner's verdict line for its block, or
# None when the whole run must stop before any block runs)
CASES = [
    ("output_matches.md", f"{FENCE}sh run\necho hello\n{FENCE}\n\n{FENCE}output\nhello\n{FENCE}\n", "ok"),
    ("output_differs.md", f"{FENCE}sh run\necho hello\n{FENCE}\n{FENCE}output\nhullo\n{FENCE}\n",
     "FAILED .*the output differs"),
    ("command_fails.md", f"{FENCE}sh run\nfalse\necho not reached\n{FENCE}\n", "FAILED .*exited with status 1"),
    ("pipe_fails.md", f"{FENCE}sh run\nfalse | cat\n{FENCE}\n", "FAILED .*exited with status 1"),
    ("python_keeps_indentation.md", f"{FENCE}python run\nif True:\n    print('kept')\n{FENCE}\n"
                                    f"{FENCE}output\nkept\n{FENCE}\n", "ok"),
    ("python_fails.md", f"{FENCE}python run\nraise SystemExit(3)\n{FENCE}\n", "FAILED .*exited with status 3"),
    ("c_does_not_build.md", f"{FENCE}c run\nint main(void) {{ int unused; return 0; }}\n{FENCE}\n", "FAILED .*gcc"),
    ("c_runs.md", f"{FENCE}c run\n#include <curvehash.h>\n#include <stdio.h>\n"
                  f"int main(void) {{ puts(curvehash_version()); return 0; }}\n{FENCE}\n"
                  f"{FENCE}output\n1.0.0\n{FENCE}\n", "ok"),
    ("folder_is_shared.md", f"{FENCE}sh run\necho kept > note\n{FENCE}\n{FENCE}sh run\ncat note small.bin | wc -c\n"
                            f"{FENCE}\n{FENCE}output\n1005\n{FENCE}\n", "ok"),
    ("unmarked.md", f"{FENCE}sh\necho never run\n{FENCE}\n", "a ```sh block without a run mark"),
    ("in_a_list.md", f"- a step:\n\n  {FENCE}sh run\n  echo indented\n  {FENCE}\n  {FENCE}output\n  indented\n  {FENCE}\n",
     "ok"),
    ("unmarked_in_a_list.md", f"1. a step:\n   {FENCE}python\n   print()\n   {FENCE}\n", "without a run mark"),
]


if os.environ.get("CURVEHASH_SANITIZED_BUILD"):
    print("sanitized build: the C cases are skipped (a plain C program cannot load its library)", file=sys.stderr)
    CASES = [case for case in CASES if not case[0].startswith("c_")]


class DocExamplesRunner(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        paths = []
        for name, text, _ in CASES:
            path = Path(cls.folder.name) / name
            path.write_text(text)
            paths.append(str(path))
        build = os.environ.get("CURVEHASH_BUILD_DIR", str(REPO / "build" / "release"))
        cls.result = subprocess.run([sys.executable, str(RUNNER), "--build", build, *paths],
                                    capture_output=True, text=True)
        cls.report = cls.result.stdout + cls.result.stderr

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_each_block_gets_its_verdict(self):
        for name, _, verdict in CASES:
            with self.subTest(document=name):
                lines = [line for line in self.report.splitlines() if f"{name}:" in line]
                self.assertTrue(lines, f"nothing reported for {name}:\n{self.report}")
                self.assertRegex(lines[0], verdict if verdict != "ok" else r"^ok ")

    def test_any_failure_fails_the_run(self):
        self.assertEqual(self.result.returncode, 1, self.report)
        failing = sum(1 for _, _, verdict in CASES if verdict != "ok")
        self.assertIn(f"{failing} example(s) failed", self.report)

    def test_an_output_block_needs_a_run_block(self):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "stray.md"
            path.write_text(f"{FENCE}text\nplain\n{FENCE}\n{FENCE}output\nplain\n{FENCE}\n")
            result = subprocess.run([sys.executable, str(RUNNER), str(path)], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertRegex(result.stderr, re.escape("stray.md:4: an output block must follow a run block"))


if __name__ == "__main__":
    unittest.main()
