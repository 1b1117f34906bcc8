"""setuptools' build_ext for the extension curvehash._curvehash, through the
project's CMake build: configure a build folder below build_temp for the
interpreter running this script, build the module's target (the constant
tables and the 64-bit library with it), and copy the module to where
setuptools packs it. The rest of the package metadata is in pyproject.toml.

CMake 3.25 and a C++20 compiler must be on PATH. CMAKE_BUILD_PARALLEL_LEVEL
sets the number of build jobs; CURVEHASH_CMAKE_ARGS adds configure options.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    """The version of project() in CMakeLists.txt, the library's."""
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(curvehash VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DCURVEHASH_PYTHON={sys.executable}",
            "-DCURVEHASH_WORD_WIDTHS=64",
            "-DCURVEHASH_BUILD_TESTS=OFF",
            "-DCURVEHASH_BUILD_BENCHMARKS=OFF",
            "-DCURVEHASH_BUILD_FUZZERS=OFF",
        ]
        if shutil.which("ninja") and not (build / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        configure += shlex.split(os.environ.get("CURVEHASH_CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "curvehash_python"], check=True)
        built = sorted((build / "python" / "curvehash").glob("_curvehash*.so"))
        if len(built) != 1:
            raise RuntimeError(f"the CMake build made {len(built)} modules _curvehash*.so, not one")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("curvehash._curvehash")],
    cmdclass={"build_ext": CMakeBuild},
)
