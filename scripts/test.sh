#!/usr/bin/env bash
# Build both word widths (optimised) and run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${CURVEHASH_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
