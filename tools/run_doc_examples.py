#!/usr/bin/env python3
"""Run every code example of README.md and docs/*.md against a built tree.

A fenced block runs when its info string carries a second word:

  ```sh run       bash -euo pipefail, in the document's scratch folder
  ```c run        a C99 program, built against the installed library and run
  ```cpp run      a C++20 program, built against the internal 64-bit library
  ```python run   python3, with the built module on the import path
  ```sh ci        commands run from the repository root (see below)

A block of the form ```output that follows a run block right away holds the
exact standard output the block must print. Any block that fails, prints
something else than its output block, or is a code block (sh, c, cpp,
python, console) without a mark fails the whole run.

Each document gets a fresh scratch folder holding a copy of templates/ whose
extremely-long message is cut to 64 repetitions (instead of 16777216: the
whole KAT run then takes seconds), small.bin (1000 bytes) and big.bin
(13 MiB and 5 bytes, two 6 MiB shards and a tail), with scripts/ and tools/
linked to the repository's. Blocks of one document run in order in the same
folder, so a block may use what an earlier one wrote. The environment gives
PATH with kattool64, kattool32 and curvehashsum from the build, PYTHONPATH
with the built module, and PREFIX, an installation of the build.

`ci` blocks run in the repository root with CURVEHASH_TEMPLATES set to the
cut-down templates and FUZZ_SECONDS to 2; `scripts/test.sh` in them is left
out, as the first stage of .ci/run runs it, and files they add to
fuzz/corpus/ are removed again.

  tools/run_doc_examples.py [--build DIR] [FILE.md...]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
CODE_LANGUAGES = {"sh", "bash", "shell", "console", "c", "cpp", "c++", "python", "py"}
RUNNERS = {("sh", "run"), ("c", "run"), ("cpp", "run"), ("python", "run"), ("sh", "ci")}
FENCE = re.compile(r"^( *)```(.*)$")  # also indented, as in a list item
CUT_DOWN_REPEAT = 64
SHARD = 96 << 16


class Block:
    def __init__(self, path, line, info, text):
        self.path, self.line, self.text = path, line, text
        words = info.split()
        self.language = words[0] if words else ""
        self.mark = words[1] if len(words) > 1 else ""
        self.expected = None

    def where(self):
        shown = self.path.relative_to(REPO) if self.path.is_relative_to(REPO) else self.path
        return f"{shown}:{self.line}"


def read_blocks(path):
    """The fenced blocks of a Markdown file, each output block joined to the
    run block right before it."""
    blocks, current, lines = [], None, path.read_text().split("\n")
    for number, line in enumerate(lines, 1):
        fence = FENCE.match(line)
        if current is None:
            if fence:
                current = (number, len(fence.group(1)), fence.group(2).strip(), [])
        elif fence and not fence.group(2).strip():
            start, _, info, body = current
            blocks.append(Block(path, start, info, "\n".join(body) + "\n"))
            current = None
        else:
            indent = current[1]
            current[3].append(line[indent:] if line.startswith(" " * indent) else line.lstrip(" "))
    if current is not None:
        raise SystemExit(f"{path}:{current[0]}: the block is never closed")
    joined = []
    for block in blocks:
        if block.language == "output":
            previous = joined[-1] if joined else None
            if previous is None or previous.mark not in ("run", "ci") or previous.expected is not None:
                raise SystemExit(f"{block.where()}: an output block must follow a run block")
            previous.expected = block.text
        else:
            joined.append(block)
    return joined


def write_fixture(folder, templates):
    """Cut-down templates, small.bin and big.bin, and links to scripts/ and tools/."""
    (folder / "templates").mkdir()
    for template in templates.iterdir():
        shutil.copy(template, folder / "templates" / template.name)
    (folder / "small.bin").write_bytes(bytes((i * 7) & 0xFF for i in range(1000)))
    pattern = bytes((i * 131 + 7) % 251 for i in range(251 * 16))
    size = 2 * SHARD + 5
    (folder / "big.bin").write_bytes((pattern * (size // len(pattern) + 1))[:size])
    for name in ("scripts", "tools"):
        (folder / name).symlink_to(REPO / name)


def cut_down_templates(folder):
    shutil.copytree(REPO / "templates", folder)
    extremely_long = folder / "ExtremelyLongMsgKAT.txt"
    text = re.sub(r"^Repeat = \d+$", f"Repeat = {CUT_DOWN_REPEAT}", extremely_long.read_text(), flags=re.M)
    extremely_long.write_text(text)


def run(command, cwd, env):
    return subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True)


def run_block(block, folder, env, build, prefix):
    """Runs one block; returns the completed process and what was run."""
    if block.language == "sh" and block.mark == "run":
        return run(["bash", "-euo", "pipefail", "-c", block.text], folder, env), "bash"
    if block.language == "python":
        source = folder / f"example_{block.line}.py"
        source.write_text(block.text)
        return run([sys.executable, source.name], folder, env), "python3"
    if block.language in ("c", "cpp"):
        source = folder / f"example_{block.line}.{block.language}"
        program = folder / f"example_{block.line}"
        source.write_text(block.text)
        if block.language == "c":
            pkg = run(["pkg-config", "--cflags", "--libs", "curvehash"], folder, env)
            if pkg.returncode != 0:
                return pkg, "pkg-config"
            compile_line = ["gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", str(source), "-o", str(program),
                            *pkg.stdout.split(), f"-Wl,-rpath,{prefix}/lib"]
        else:
            compile_line = ["g++", "-std=c++20", "-Wall", "-Wextra", "-Werror", "-DCURVEHASH_WORD_BITS=64",
                            f"-I{REPO}", str(source), "-o", str(program),
                            str(build / "hash64" / "libcurvehash64.a"), "-pthread"]
        built = run(compile_line, folder, env)
        if built.returncode != 0:
            return built, " ".join(compile_line[:2])
        return run([str(program)], folder, env), program.name
    if block.mark == "ci":
        lines = [line for line in block.text.splitlines()
                 if line.split("#")[0].strip() != "scripts/test.sh"]
        corpus_before = set((REPO / "fuzz" / "corpus").rglob("*"))
        result = run(["bash", "-euo", "pipefail", "-c", "\n".join(lines) + "\n"], REPO, env)
        # What a short fuzzing campaign merges into the corpus is no part of it.
        for added in set((REPO / "fuzz" / "corpus").rglob("*")) - corpus_before - {None}:
            added.unlink()
        return result, "bash (repository root)"
    raise AssertionError(block.language)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.environ.get("CURVEHASH_BUILD_DIR", "build/release"),
                        help="the built tree (default build/release)")
    parser.add_argument("files", nargs="*", type=Path, help="Markdown files (default README.md and docs/*.md)")
    args = parser.parse_args()
    build = (REPO / args.build).resolve()
    files = [f.resolve() for f in args.files] or [REPO / "README.md", *sorted((REPO / "docs").glob("*.md"))]

    blocks = {path: read_blocks(path) for path in files}
    unmarked = [b for bs in blocks.values() for b in bs
                if b.language in CODE_LANGUAGES and (b.language, b.mark) not in RUNNERS]
    for block in unmarked:
        print(f"{block.where()}: a ```{block.language} block without a run mark", file=sys.stderr)

    failures = len(unmarked)
    with tempfile.TemporaryDirectory(prefix="doc-examples-") as scratch:
        scratch = Path(scratch)
        templates = scratch / "templates"
        cut_down_templates(templates)
        prefix = scratch / "prefix"
        installed = run(["cmake", "--install", str(build), "--prefix", str(prefix)], REPO, os.environ)
        if installed.returncode != 0:
            raise SystemExit(f"cmake --install {build} failed:\n{installed.stdout}{installed.stderr}")
        site = next(prefix.glob("lib/python3*/site-packages"), None)
        env = dict(os.environ)
        env["PATH"] = os.pathsep.join([str(build / "driver64"), str(build / "driver32"),
                                       str(build / "curvehashsum64"), env.get("PATH", "")])
        env["PYTHONPATH"] = str(build / "python")
        env["PREFIX"] = str(prefix)
        env["CURVEHASH_TEMPLATES"] = str(templates)
        env["CURVEHASH_BUILD_DIR"] = os.path.relpath(build, REPO)
        env["FUZZ_SECONDS"] = "2"
        env["PKG_CONFIG_PATH"] = str(prefix / "lib" / "pkgconfig")
        env.pop("PYTHONSTARTUP", None)
        if site is None:
            print("note: the build has no Python module; python blocks will fail", file=sys.stderr)

        for number, (path, document_blocks) in enumerate(blocks.items()):
            runnable = [b for b in document_blocks if (b.language, b.mark) in RUNNERS]
            if not runnable:
                continue
            folder = scratch / f"doc{number}"
            folder.mkdir()
            write_fixture(folder, templates)
            for block in runnable:
                start = time.monotonic()
                result, what = run_block(block, folder, env, build, prefix)
                seconds = time.monotonic() - start
                problem = None
                if result.returncode != 0:
                    problem = f"{what} exited with status {result.returncode}"
                elif block.expected is not None and result.stdout != block.expected:
                    problem = "the output differs from the output block"
                if problem:
                    failures += 1
                    print(f"FAILED {block.where()} ({block.language}): {problem}")
                    print("--- expected output\n" + (block.expected or "(any)"))
                    print("--- standard output\n" + result.stdout)
                    print("--- standard error\n" + result.stderr)
                else:
                    print(f"ok     {block.where()} ({block.language}, {seconds:.1f} s)")
    if failures:
        print(f"{failures} example(s) failed")
        return 1
    print("every example ran")
    return 0


if __name__ == "__main__":
    sys.exit(main())
