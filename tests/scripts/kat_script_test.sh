#!/usr/bin/env bash
# scripts/kat.sh on a scratch copy of the repository's layout, with a stub
# cmake on PATH and stub KAT programs that write one result file each: build
# folders given absolute and relative, and a run of one width keeping the
# other width's result files.
#
#   tests/scripts/kat_script_test.sh REPOSITORY
set -euo pipefail
repo=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$scratch/tree/scripts" "$scratch/tree/templates" "$scratch/bin"
cp "$repo/scripts/kat.sh" "$scratch/tree/scripts/"
echo template > "$scratch/tree/templates/ShortMsgKAT.txt"
# The stub cmake builds nothing; the stub programs stand in its place.
printf '#!/bin/sh\nexit 0\n' > "$scratch/bin/cmake"
chmod +x "$scratch/bin/cmake"
make_build() {  # make_build FOLDER: stub kattool64 and kattool32 in FOLDER
  for width in 64 32; do
    mkdir -p "$1/driver$width"
    printf '#!/bin/sh\ntest -f ShortMsgKAT.txt && echo result > ShortMsgKAT_224.%s.txt\n' "$width" \
      > "$1/driver$width/kattool$width"
    chmod +x "$1/driver$width/kattool$width"
  done
}
run_kat() {  # run_kat BUILD-FOLDER ARGUMENTS...: from a folder other than the tree
  local build=$1
  shift
  (cd "$scratch" && PATH="$scratch/bin:$PATH" CURVEHASH_BUILD_DIR=$build tree/scripts/kat.sh "$@") > "$scratch/log" 2>&1
}

for build in "$scratch/absolute build" "relative/build"; do
  rm -rf "$scratch/tree/work"
  case $build in /*) make_build "$build" ;; *) make_build "$scratch/tree/$build" ;; esac
  if ! run_kat "$build"; then fail "build folder '$build': $(cat "$scratch/log")"; continue; fi
  [ -f "$scratch/tree/work/ShortMsgKAT_224.64.txt" ] || fail "build folder '$build': no 64-bit result"
done

# A 32-bit run after a 64-bit one keeps the 64-bit results and a file of the user's.
echo mine > "$scratch/tree/work/notes.txt"
run_kat "relative/build" 32 || fail "32-bit run: $(cat "$scratch/log")"
for kept in ShortMsgKAT_224.64.txt ShortMsgKAT_224.32.txt notes.txt; do
  [ -f "$scratch/tree/work/$kept" ] || fail "work/$kept is gone after the 32-bit run"
done

# A program that is missing: refused before work/ is touched.
rm "$scratch/tree/relative/build/driver64/kattool64"
status=0
run_kat "relative/build" 64 || status=$?
[ "$status" -eq 1 ] || fail "a missing program gives status $status, not 1"
[ -f "$scratch/tree/work/ShortMsgKAT_224.64.txt" ] || fail "a missing program still emptied work/"

[ "$failures" -eq 0 ] && echo "kat.sh: all cases passed"
exit "$failures"
