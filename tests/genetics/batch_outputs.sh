#!/usr/bin/env bash
# Seeded runs of the small example with one independent locus for every data type, with tree and PAUP
# files, whose outputs are then read back by read_outputs.py (dendropy, Biopython, IQ-TREE).
# Usage: batch_outputs.sh VANDREL_BATCH SOURCE_ROOT
set -euo pipefail
batch="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# data type | linked loci | mutation rate; lines 17 (replicates), 19, 20 (independent loci), 21, 23
# and 29-30 (SNP frequency thresholds) of the project file are set.
cases=("0|10|0.002" "1|30|0.002" "2|100|0.0005" "3|10|0.002" "4|20|0.0005")
for entry in "${cases[@]}"; do
  IFS='|' read -r type linked rate <<<"$entry"
  dir="$work/type$type"
  mkdir -p "$dir"
  cp -r "$root/examples/." "$dir/"
  for change in 17=3 "19=$type" 20=1 "21=$linked" "23=$rate" 29=0.05 30=0; do
    sed -i "${change%%=*}s/^[^\t]*/${change#*=}/" "$dir/example.txt"
  done
  (cd "$dir" && "$batch" --seed 5 --paup --quiet example.txt >run.log 2>&1) ||
    { echo "data type $type failed:"; tail -20 "$dir/run.log"; exit 1; }
done
/usr/bin/python3 "$root/tests/genetics/read_outputs.py" "$work"
