#!/usr/bin/env bash
# Run a KAT program in a directory and stamp each line it prints with the
# seconds since the previous line: the time each generator took.
#
#   scripts/timed-run.sh PROGRAM DIR
#
# The last lines give the program's exit status and the whole time; the
# script exits with that status, also when the program fails (a template
# missing: 1) or cannot be run at all (127 when it does not exist, 126 when
# it is not executable). A missing DIR is a usage error (2).
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: scripts/timed-run.sh PROGRAM DIR" >&2
  exit 2
fi
program=$1
# A path stays valid after the cd below; a bare name is looked up in PATH.
case $program in
  */*) program=$(realpath -m -- "$program") ;;
esac
cd -- "$2" || exit 2
micros() { echo "${EPOCHREALTIME/./}"; }
# The status travels behind the program's own lines, on a line of its own
# that the program would not print.
marker=$'\x01timed-run exit status '
status=127
start=$(micros)
last=$start
stamp() {
  local now
  now=$(micros)
  printf '%8.1f s  %s\n' "$(( (now - last) / 100000 ))e-1" "$1"
  last=$now
}
while IFS= read -r line; do
  case $line in
    *"$marker"*)
      # Behind a last line that had no line end of its own.
      [ -z "${line%%"$marker"*}" ] || stamp "${line%%"$marker"*}"
      status=${line##*"$marker"} ;;
    *) stamp "$line" ;;
  esac
done < <("$program"; echo "$marker$?")
stamp "exit status $status"
printf '%8.1f s  in all\n' "$(( ($(micros) - start) / 100000 ))e-1"
exit "$status"
