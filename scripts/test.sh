#!/usr/bin/env bash
# Build both word widths (optimised) and run every test.
#
#   scripts/test.sh [-j N] [CMAKE OPTIONS...]
#
# The build and the tests run N jobs at a time: -j N (or -jN, --jobs N), or
# else the environment's CURVEHASH_JOBS, or else one per processor.
# CURVEHASH_BUILD_DIR chooses the build folder (default build/release); any
# other arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CURVEHASH_JOBS:-}
cmake_options=()
while [ $# -gt 0 ]; do
  case $1 in
    -j|--jobs)
      [ $# -ge 2 ] || { echo "scripts/test.sh: $1 needs a number" >&2; exit 2; }
      jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --jobs=*) jobs=${1#--jobs=}; shift ;;
    *) cmake_options+=("$1"); shift ;;
  esac
done
jobs=${jobs:-$(nproc)}
case $jobs in
  ''|*[!0-9]*|0) echo "scripts/test.sh: the job count must be a positive number, not '$jobs'" >&2; exit 2 ;;
esac
build=${CURVEHASH_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${cmake_options[@]}"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
