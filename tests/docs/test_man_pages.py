"""The manual pages against the programs and the header they describe.

Every page renders without a single groff warning; every option and
environment variable that a program's --help lists appears in its page, and
its OPTIONS section names no option that --help does not list; every
function the C header declares appears in curvehash(3). CTest passes the paths in the environment:
CURVEHASH_MAN_DIR, CURVEHASH_HEADER and one variable per program.
"""

import os
import re
import shutil
import subprocess
import unittest
from pathlib import Path

MAN_DIR = Path(os.environ.get("CURVEHASH_MAN_DIR", Path(__file__).resolve().parents[2] / "man"))
GROFF = shutil.which("groff")

# (page, environment variable naming the program whose --help it documents)
PROGRAM_PAGES = [
    ("kattool64.1", "CURVEHASH_KATTOOL64"),
    ("kattool64.1", "CURVEHASH_KATTOOL32"),
    ("curvehashsum.1", "CURVEHASH_CURVEHASHSUM"),
]
PAGES = ["kattool64.1", "curvehashsum.1", "curvehash.3"]

# An option as --help writes it: a dash or two at the start of a word; and
# the environment variables the programs read.
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][A-Za-z0-9-]*)")
VARIABLE = re.compile(r"\b(CURVEHASH_[A-Z0-9_]+)\b")


def render(page):
    """The page as plain text, on lines long enough that nothing is broken
    or hyphenated."""
    result = subprocess.run([GROFF, "-man", "-Tascii", "-P-cbou", "-rLL=400n", "-rHY=0", str(MAN_DIR / page)],
                            capture_output=True, text=True, check=True)
    return result.stdout


def options_of(help_text):
    return sorted(set(OPTION.findall(help_text)))


def section(text, title):
    """The body of one section of a rendered page: from its heading to the
    next line that starts in the first column."""
    match = re.search(rf"^{title}\n(.*?)(?=^\S)", text, re.M | re.S)
    return match.group(1) if match else ""


def mentions(text, word):
    return re.search(r"(?<![\w-])" + re.escape(word) + r"(?![\w-])", text) is not None


@unittest.skipIf(GROFF is None, "groff not found: the manual pages were not checked")
class ManualPages(unittest.TestCase):
    def test_pages_render_without_warnings(self):
        for page in PAGES:
            with self.subTest(page=page):
                result = subprocess.run([GROFF, "-man", "-ww", "-z", str(MAN_DIR / page)],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "", f"groff warns about {page}")

    def test_every_option_of_help_is_in_the_page(self):
        for page, variable in PROGRAM_PAGES:
            program = os.environ.get(variable)
            with self.subTest(page=page, program=program or variable):
                if not program:
                    self.skipTest(f"{variable} not set: that program was not built")
                help_text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
                options = options_of(help_text)
                self.assertIn("--help", options)  # the help text was read at all
                text = render(page)
                names = options + sorted(set(VARIABLE.findall(help_text)))
                missing = [name for name in names if not mentions(text, name)]
                self.assertEqual(missing, [], f"{page} lacks what {Path(program).name} --help lists")
                documented = options_of(section(text, "OPTIONS"))
                self.assertIn("--help", documented)  # the section was found
                stale = [option for option in documented if option not in options]
                self.assertEqual(stale, [], f"{page} documents options that {Path(program).name} does not have")

    def test_every_function_of_the_header_is_in_the_page(self):
        header = Path(os.environ.get("CURVEHASH_HEADER", MAN_DIR.parent / "include" / "curvehash.h")).read_text()
        functions = re.findall(r"^CURVEHASH_API [^(]*?\b(curvehash_\w+)\(", header, re.M)
        self.assertGreater(len(functions), 0)
        text = render("curvehash.3")
        missing = [name for name in functions if not mentions(text, name)]
        self.assertEqual(missing, [], "curvehash.3 lacks functions that curvehash.h declares")

    def test_option_extraction(self):
        help_text = ("Usage: tool [-q] [--jobs N] FILE...\n"
                     "  -a, --bits=N   a non-zero, well-formed value\n"
                     "      --num-threads=N\n")
        self.assertEqual(options_of(help_text), ["--bits", "--jobs", "--num-threads", "-a", "-q"])


if __name__ == "__main__":
    unittest.main()
