#!/usr/bin/env bash
# Run a KAT program in a directory and stamp each line it prints with the
# seconds since the previous line: the time each generator took.
#
#   scripts/timed-run.sh PROGRAM DIR
set -euo pipefail
program=$(realpath "$1")
cd "$2"
micros() { echo "${EPOCHREALTIME/./}"; }
start=$(micros)
last=$start
while IFS= read -r line; do
  now=$(micros)
  printf '%8.1f s  %s\n' "$(( (now - last) / 100000 ))e-1" "$line"
  last=$now
done < <("$program"; echo "exit status $?")
printf '%8.1f s  in all\n' "$(( ($(micros) - start) / 100000 ))e-1"
