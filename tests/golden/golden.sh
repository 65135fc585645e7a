#!/usr/bin/env bash
# Seeded runs of the two examples and of a short W2-real chain (bench/w2-real; its history never
# settles, so it spans many stored blocks of generations), every output file reduced to a checksum and compared with the
# manifest kept beside the test data. Any change of a simulated number changes a checksum; dates in
# file headers are the only text masked. Usage: golden.sh VANDREL_BATCH SOURCE_ROOT [--update]
set -euo pipefail
batch="$1"
root="$2"
manifest="$root/tests/data/golden/manifest.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# case name | example folder (@w2-real: generated) | project file | seed | project lines to change (line=value ...) | extra options
cases=(
  "dna|examples|example.txt|1||"
  "microsat-loci|examples|example.txt|7|8=1 17=3 19=0 20=3 21=5 22=1 27=10 28=0.2|"
  "snp-two-sims|examples|example.txt|11|8=2 17=3 19=4 20=2 21=60 30=0.05|--demog-sims 2"
  "standard-overflow|examples|example.txt|13|8=3 13=1 14=0.5 17=3 19=3 20=2 21=4 36=50|"
  "dna-gamma|examples|example.txt|17|17=3 20=2 21=100 22=1 25=0.5 26=4 39=2|"
  "rflp-cut|examples|example.txt|19|17=3 19=1 21=30 40=20000|"
  "river|examples/river|river.txt|1|17=3|"
  "w2-real-short|@w2-real|w2real.txt|5||"
  "w2-real-short-model4|@w2-real|w2real.txt|23|8=4|"
)

masked() {
  # Header dates (asctime layout) are the one thing that differs between two runs of one seed.
  sed -E 's/(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<date>/g' "$1"
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name folder project seed changes options <<<"$entry"
  dir="$work/$name"
  mkdir -p "$dir"
  if [[ "$folder" == @w2-real ]]; then
    "$root/bench/w2-real/generate.sh" "$dir" 3000 5
  else
    cp -r "$root/$folder/." "$dir/"
    # Outputs of an earlier run of the example (the README's first command) are not inputs.
    rm -rf "$dir/GeneticOutput" "$dir/DemographyOutput"
  fi
  # A case may replace input files of its example with its own (tests/data/golden/<case>/): the river
# case keeps the Elbe project as it was before the example was made to end at the present.
  if [[ -d "$root/tests/data/golden/$name" ]]; then cp -r "$root/tests/data/golden/$name/." "$dir/"; fi
  for change in $changes; do
    sed -i "${change%%=*}s/^[^\t]*/${change#*=}/" "$dir/$project"
  done
  # shellcheck disable=SC2086
  (cd "$dir" && "$batch" --seed "$seed" --paup --genealogies --immigrants --quiet \
      --export-sizes sizes.tsv --export-segments segments.tsv $options "$project" >run.log 2>&1) ||
    { echo "case $name failed:"; tail -20 "$dir/run.log"; exit 1; }
  (cd "$dir" && find . -name '*.tsv' -o -path './GeneticOutput/*' -type f -o -path './DemographyOutput/*' -type f) |
    sort | while read -r file; do
      echo "$(masked "$dir/$file" | sha256sum | cut -c1-64)  $name/${file#./}"
    done
done >"$work/manifest.txt"

if [[ "${3:-}" == "--update" ]]; then
  mkdir -p "$(dirname "$manifest")"
  cp "$work/manifest.txt" "$manifest"
  echo "manifest written: $(wc -l <"$manifest") files"
  exit 0
fi
if ! diff -u "$manifest" "$work/manifest.txt"; then
  echo "seeded outputs differ from the manifest" >&2
  exit 1
fi
echo "$(wc -l <"$manifest") outputs match"
