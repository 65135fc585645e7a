#!/usr/bin/env bash
# W2-real beside its peers: vandrel-batch on the chain of bench/w2-real/generate.sh (forward history
# and genealogies) with each generator, scrm on the same chain and samples (apt-get install scrm) and
# msprime when Python can import it. Prints wall times, the ratio to the faster peer, the peak memory
# of every run and the database's stored bytes per segment-generation (from the vandrel-bench case of
# the same history).
# Usage: bench/w2-real.sh [BUILD_DIR (build)] [GENERATIONS (300000)] [REPLICATES (100)]
# VANDREL_BATCH=PATH runs another vandrel-batch (an older build, to compare).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
generations="${2:-300000}"
replicates="${3:-100}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/bench/w2-real/generate.sh" "$work/project" "$generations" "$replicates"

# Runs a command under /usr/bin/time; prints "wall_seconds cpu_seconds peak_kB" (the CPU time is the
# steadier figure on a shared machine).
measure() {
  local log="$work/time.$RANDOM"
  /usr/bin/time -v -o "$log" "$@" >"$work/out.$RANDOM" 2>&1
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i] }
              /User time|System time/ { cpu += $2 }
              /Maximum resident set size/ { kb = $2 } END { printf "%.2f %.2f %d\n", s, cpu, kb }' "$log"
}

batch="${VANDREL_BATCH:-$build/app/vandrel-batch}"
read -r vt vc vm < <(cd "$work/project" && measure "$batch" --seed 1 --quiet w2real.txt)
printf 'vandrel-batch  %8.2f s  cpu %8.2f s  peak %7.1f MB  (exact)\n' "$vt" "$vc" "$(echo "$vm / 1024" | bc -l)"
read -r ft fc fm < <(cd "$work/project" && measure "$batch" --seed 1 --quiet --generator fast w2real.txt)
printf 'vandrel-batch  %8.2f s  cpu %8.2f s  peak %7.1f MB  (--generator fast)\n' "$ft" "$fc" "$(echo "$fm / 1024" | bc -l)"

# The peers see the same chain: 100 demes, 4N0 = 2000 generations (demes of 1000 haploid genes),
# M = 4N0 m = 50 between neighbours (m = 0.025 to each side).
scrm_args=(50 "$replicates" -I 100)
for ((d = 1; d <= 100; ++d)); do
  case $d in 11 | 31 | 51 | 71 | 91) scrm_args+=(10) ;; *) scrm_args+=(0) ;; esac
done
for ((d = 1; d < 100; ++d)); do scrm_args+=(-m "$d" $((d + 1)) 50 -m $((d + 1)) "$d" 50); done
scrm_args+=(-L -seed 1)
best="" bestName=""
if command -v scrm >/dev/null; then
  read -r st sc sm < <(measure scrm "${scrm_args[@]}")
  printf 'scrm           %8.2f s  cpu %8.2f s  peak %7.1f MB\n' "$st" "$sc" "$(echo "$sm / 1024" | bc -l)"
  best="$sc" bestName=scrm
fi
if python3 -c 'import msprime' 2>/dev/null; then
  cat >"$work/peer.py" <<PY
import msprime
# Haploid demes of 1000: a pair coalesces with probability 1/1000 a generation, as in vandrel.
model = msprime.Demography.stepping_stone_model([1000] * 100, migration_rate=0.025, boundaries=True)
samples = {f"pop_{d - 1}": 10 for d in (11, 31, 51, 71, 91)}
for ts in msprime.sim_ancestry(samples=samples, demography=model, ploidy=1, num_replicates=$replicates, random_seed=1):
    tree = ts.first()
    print(tree.time(tree.root))
PY
  read -r mt mc mm < <(measure python3 "$work/peer.py")
  printf 'msprime        %8.2f s  cpu %8.2f s  peak %7.1f MB\n' "$mt" "$mc" "$(echo "$mm / 1024" | bc -l)"
  if [[ -z "$best" ]] || (($(echo "$mc < $best" | bc -l))); then best="$mc" bestName=msprime; fi
fi
if [[ -n "$best" ]]; then
  printf 'ratio vandrel exact / %s (cpu time): %.2f\n' "$bestName" "$(echo "$vc / $best" | bc -l)"
  printf 'ratio vandrel fast / %s (cpu time): %.2f\n' "$bestName" "$(echo "$fc / $best" | bc -l)"
fi

if [[ -x "$build/bench/vandrel-bench" ]]; then
  "$build/bench/vandrel-bench" --benchmark_filter='BM_W2Real_History' --benchmark_format=console 2>/dev/null |
    grep -E 'BM_W2Real' || true
fi
