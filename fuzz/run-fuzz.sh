#!/usr/bin/env bash
# Runs fuzz targets long: scripts and CI run the short smoke instead (scripts/run-fuzz-smoke.sh).
# Usage: fuzz/run-fuzz.sh BUILD_DIR WORK_DIR RUNS TARGET...
# Each target starts from its committed corpus and regression cases, copied into WORK_DIR/TARGET,
# and runs RUNS executions (or until VANDREL_FUZZ_SECONDS have passed, when that is set); its log
# (with libFuzzer's final statistics) lands in WORK_DIR/TARGET.log.
set -uo pipefail
build="$1" work="$2" runs="$3"
shift 3
here="$(cd "$(dirname "$0")" && pwd)"
for target in "$@"; do
  mkdir -p "$work/$target"
  cp -n "$here/corpus/$target/"* "$work/$target/" 2>/dev/null
  cp -n "$here/regressions/$target/"* "$work/$target/" 2>/dev/null
  max_len=256
  [ "$target" = project_file ] && max_len=512
  "$build/fuzz_$target" -runs="$runs" -max_total_time="${VANDREL_FUZZ_SECONDS:-0}" \
    -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$work/$target-" "$work/$target" >"$work/$target.log" 2>&1
  echo "$target exit $? $(grep -h 'stat::number_of_executed_units' "$work/$target.log")"
done
