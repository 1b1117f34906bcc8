#!/usr/bin/env bash
# Wall, user and system seconds of checksum commands on one file, run in
# turn round after round so that a machine busy with other work slows them
# alike; then the mean and the fastest wall time of each.
#
#   bench/sum_against_b2sum.sh FILE ROUNDS COMMAND...
#
# Each COMMAND is a shell command line; FILE is appended to it unless the
# line holds {} (replaced by FILE, which may then be fed any way, as
# `cat {} |` or `< {}`). The file is read once first so that it is in the
# page cache. Output and errors of the commands go to /dev/null. Example:
#
#   bench/sum_against_b2sum.sh /tmp/big.bin 5 'curvehashsum -a 256' b2sum \
#     'cat {} | curvehashsum -a 256' 'curvehashsum -a 256 < {}'
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: bench/sum_against_b2sum.sh FILE ROUNDS COMMAND..." >&2
  exit 2
fi
file=$1 rounds=$2
shift 2
cat -- "$file" > /dev/null
declare -a lines=()
for command in "$@"; do
  if [[ $command == *'{}'* ]]; then lines+=("${command//\{\}/$file}"); else lines+=("$command $file"); fi
done
times=$(mktemp)
trap 'rm -f "$times"' EXIT
TIMEFORMAT='%R %U %S'
for ((round = 1; round <= rounds; round++)); do
  for i in "${!lines[@]}"; do
    measured=$({ time bash -c "${lines[$i]}" > /dev/null 2>&1; } 2>&1)
    echo "$i $measured" >> "$times"
  done
done
for i in "${!lines[@]}"; do
  awk -v i="$i" -v name="${lines[$i]}" '$1 == i {
      n++; wall += $2; user += $3; sys += $4; all = all " " $2
      if (n == 1 || $2 < best) best = $2
    }
    END { printf "%s\n  wall mean %.3f s, fastest %.3f s; user %.2f s, sys %.2f s; walls:%s\n",
                 name, wall / n, best, user / n, sys / n, all }' "$times"
done
