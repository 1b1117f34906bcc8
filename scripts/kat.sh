#!/usr/bin/env bash
# Build the KAT programs (optimised) and run them on a fresh copy of the
# default templates in work/, which then holds the result files. The build
# folder is CURVEHASH_BUILD_DIR (absolute, or relative to the repository
# root; default build/release); the programs are $build/driver64/kattool64
# and $build/driver32/kattool32. Result files of a width not run now stay.
#
#   scripts/kat.sh          kattool64: the twelve *.64.txt result files
#   scripts/kat.sh 32       kattool32: the twelve *.32.txt result files
#   scripts/kat.sh 64 32    both programs, one after the other, in one work/
#
# The exit status is that of the first program that fails (its result code).
set -euo pipefail
cd "$(dirname "$0")/.."

widths=("$@")
[ ${#widths[@]} -gt 0 ] || widths=(64)
for width in "${widths[@]}"; do
  case "$width" in
    64|32) ;;
    *) echo "usage: scripts/kat.sh [64] [32]" >&2; exit 2 ;;
  esac
done

build=${CURVEHASH_BUILD_DIR:-build/release}
# An absolute folder as given, a relative one from the repository root.
case $build in
  /*) ;;
  *) build=$PWD/$build ;;
esac
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=()
for width in "${widths[@]}"; do targets+=("kattool$width"); done
cmake --build "$build" --target "${targets[@]}"
for width in "${widths[@]}"; do
  program=$build/driver$width/kattool$width
  [ -x "$program" ] || { echo "scripts/kat.sh: $program was not built" >&2; exit 1; }
done

# work/ keeps what the run does not write again: only the templates and the
# result files of the widths run now are replaced.
mkdir -p work
cp templates/*.txt work/
for width in "${widths[@]}"; do
  rm -f work/*."$width".txt
done
for width in "${widths[@]}"; do
  program=$build/driver$width/kattool$width
  echo "== kattool$width in work/"
  start=$SECONDS
  status=0
  (cd work && "$program") || status=$?
  echo "== kattool$width: exit status $status after $((SECONDS - start)) s"
  [ "$status" -eq 0 ] || exit "$status"
done
