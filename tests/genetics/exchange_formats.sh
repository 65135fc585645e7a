#!/usr/bin/env bash
# Seeded runs of the small example with unequal samples (4, 26, 10 and 7 genes, and one of none) for
# every data type, haplotypic and genotypic, with one and several independent loci, writing VCF and
# Genepop files and the summary statistics; exchange_formats.py then reads them back with vcftools,
# bcftools, plink2 and adegenet. Usage: exchange_formats.sh VANDREL_BATCH SOURCE_ROOT
set -euo pipefail
batch="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# case | data type | independent loci | linked loci | genotypic | mutation rate | options
cases=(
  "dna-genotypic|2|1|200|1|0.004|--vcf --genepop"
  "dna-loci|2|3|40|0|0.002|--vcf-gz --genepop"
  "snp-genotypic|4|2|30|1|0.001|--vcf-gz --genepop"
  "rflp|1|1|30|0|0.003|--vcf --genepop"
  "microsat-genotypic|0|1|6|1|0.002|--vcf --genepop"
  "standard-loci|3|2|5|0|0.003|--genepop"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name type loci linked genotypic rate options <<<"$entry"
  dir="$work/$name"
  mkdir -p "$dir"
  cp -r "$root/examples/." "$dir/"
  rm -rf "$dir/GeneticOutput" "$dir/DemographyOutput"
  cp "$root/tests/data/exchange/GeneSamples.sam" "$dir/"
  for change in 17=3 "19=$type" "20=$loci" "21=$linked" "22=$genotypic" "23=$rate" 29=0.05 30=0; do
    sed -i "${change%%=*}s/^[^\t]*/${change#*=}/" "$dir/example.txt"
  done
  # shellcheck disable=SC2086
  (cd "$dir" && "$batch" --seed 3 --quiet --sumstats sumstats.tsv $options example.txt >run.log 2>&1) ||
    { echo "case $name failed:"; tail -20 "$dir/run.log"; exit 1; }
done
# Microsatellites are no VCF data: the run says so instead of writing a VCF.
grep -q "MICROSAT data are not VCF data" "$work/microsat-genotypic/run.log" ||
  { echo "the microsatellite run does not say why it writes no VCF"; exit 1; }
/usr/bin/python3 "$root/tests/genetics/exchange_formats.py" "$work"
