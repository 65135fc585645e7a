#!/usr/bin/env bash
# Writes the W2-real project into FOLDER: a chain of 100 segments of K 1000 colonised from one source
# of 100 on segment 1 (model 1, growth 0.1, migrCol = migrOcc = 0.05, migrUpDown 1), then 100 genealogies
# of 10 genes in each of segments 11, 31, 51, 71 and 91, with trees and MRCA times written.
# Usage: generate.sh FOLDER [GENERATIONS (300000)] [REPLICATES (100)]
set -euo pipefail
folder="$1"
generations="${2:-300000}"
replicates="${3:-100}"
segments=100
mkdir -p "$folder"

{
  printf 'Title: W2-real chain\nDate: Tue Dec 15 09:00:00 2026\nNodes: %d\nNodeID\tLon\tLat\n' $((segments + 1))
  for ((k = 1; k <= segments + 1; ++k)); do printf '%d\t%s\t46.5\n' "$k" "$(awk -v k="$k" 'BEGIN{printf "%.3f", 7 + k * 0.001}')"; done
} >"$folder/Nodes.txt"
{
  printf 'Title: W2-real chain\nDate: Tue Dec 15 09:00:00 2026\nSegments: %d\nSegID\tFNode\tTNode\tLength\tLon\tLat\t\n' "$segments"
  for ((s = 1; s <= segments; ++s)); do
    printf '%d\t%d\t%d\t1000\t%s\t46.5\n' "$s" "$s" $((s + 1)) "$(awk -v s="$s" 'BEGIN{printf "%.3f", 7 + s * 0.001}')"
  done
} >"$folder/Segments.txt"
printf '1\t// number of source populations\n0\t// placed by SegID\nName\tSize\tSegID\tResize\tMigration\nSource\t100\t1\t0\t0\n' \
  >"$folder/Sources.pop"
{
  printf '5\t// number of genetic samples\n0\t// placed by SegID\nName\tGenes\tSegID\n'
  for s in 11 31 51 71 91; do printf 'P%d\t10\t%d\n' "$s" "$s"; done
} >"$folder/Samples.sam"

cat >"$folder/w2real.txt" <<PROJECT
Sources.pop	// pop source file
Samples.sam	// original genetic sample file
Nodes.txt	// river segment node file input
Segments.txt	// river segment file input
Dynamic.txt	// dynamic environment file

1000	// carrying capacity per segment
1	// demographic model (1-4)
$generations	// number of generations
1	// generation time
$generations	// real time BP of simulation start
0.1	// growth rate
0	// allow initial density overflow? (0/1)
1	// rate for initial Density overflow (0-1)
0	// static or dynamic environment? (0/1)
1	// number of demographic simulations (entire simulations / only console version)
$replicates	// number of genetic simulations per demographic simulation
100000000	// maximum number of simulated generations
2	// data type (0: MICROSAT, 1: RFLP, 2: DNA, 3: STANDARD, 4: SNP)
1	// number of independent loci
1	// number of linked loci
0	// should the output contain genotypic (1) or haplotypic data (0)?
0	// mutation rate per unlinked locus (per microsat / per sequence)
0.33	// fraction of substitutions being transitions for DNA
0	// gamma A for DNA mutation variation
1	// number of categories for DNA mutation variation
0	// range constrain for microsatellite
0	// geometric distribution of the GSM for microsats (0: SSM)
0	// minimum frequency of SNP (0: not considered)
0	// minimum frequency of SNP within at least one sample (0: not considered)
0	// generate Tolvane output (0/1)
0	// generate coalescence image output? (0/1)
0	// generate coalescence times output? (0/1)
1	// generate genetic trees output? (0/1)
1	// generate MRCA times output? (0/1)
0	// divergence time in generations
0.05	// migration rate for un-colonized segments (migrCol: 0-1)
0.05	// migration rate for colonized segments (migrOcc: 0-1)
1	// upstream migration ratio (1: upstream = downstream)
0	// transform segments to this length in meter (0: use original drainage)
END
PROJECT
