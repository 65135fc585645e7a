#!/usr/bin/env bash
# The rate at which an ABC reference table grows on the Elbe example: vandrel-batch with priors (growth
# rate, migration, the source's size) and --sumstats, DRAWS draws of the project's 10 replicates each,
# every output of the project written as a study would, with the exact generator and then the fast one.
# Prints the rows, the wall and CPU seconds and the rows per second of each, and the ratio of the rates.
# Usage: bench/table-rate.sh [BUILD_DIR (build)] [DRAWS (10)]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
draws="${2:-10}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/priors.txt" <<'PRIORS'
growthRate    uniform 0.15 0.4
migrOcc       uniform 0.01 0.04
size(Melnik)  uniform 20 100
PRIORS
# Each generator on the same priors and seed, one after the other.
for generator in exact fast; do
  rm -rf "$work/out"
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$build/app/vandrel-batch" --quiet --seed 1 --demog-sims "$draws" \
    --generator "$generator" --priors "$work/priors.txt" --sumstats "$work/table.tsv" --output-dir "$work/out" \
    "$root/examples/river/river.txt" >"$work/log"
  rows=$(($(wc -l <"$work/table.tsv") - 1))
  read -r wall user system <"$work/time"
  cpu=$(echo "$user + $system" | bc -l)
  echo "$generator $rows $cpu" >>"$work/rates"
  awk -v g="$generator" -v rows="$rows" -v wall="$wall" -v cpu="$cpu" 'BEGIN {
    printf "Elbe with priors, %s: %d rows in %.2f s wall (%.2f rows/s), %.2f s CPU (%.2f rows/s)\n",
           g, rows, wall, rows / wall, cpu, rows / cpu }'
done
awk '{ rate[$1] = $2 / $3 } END { printf "fast / exact, rows per CPU second: %.2f\n", rate["fast"] / rate["exact"] }' "$work/rates"
