#!/usr/bin/env bash
# The fuzz targets, briefly: every committed corpus file and regression case once, then a short
# run of mutations per target. Long runs: fuzz/run-fuzz.sh.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
scripts/install-packages.sh clang-14 libclang-rt-14-dev
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build-fuzz
# Whichever comes first, so that CI's time stays bounded on a busy machine.
runs="${VANDREL_FUZZ_SMOKE_RUNS:-20000}"
seconds="${VANDREL_FUZZ_SMOKE_SECONDS:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for binary in build-fuzz/fuzz_*; do
  target="${binary#build-fuzz/fuzz_}"
  inputs=(fuzz/corpus/"$target"/* fuzz/regressions/"$target"/*)
  mkdir -p "$work/$target"
  cp "${inputs[@]}" "$work/$target/"
  if "$binary" "${inputs[@]}" >"$work/$target.replay.log" 2>&1 &&
     "$binary" -runs="$runs" -max_total_time="$seconds" -max_len=256 -artifact_prefix="$work/$target-" \
       "$work/$target" \
       >"$work/$target.log" 2>&1; then
    echo "fuzz $target: ok"
    passed=$((passed + 1))
  else
    echo "fuzz $target: FAILED"
    tail -n 40 "$work/$target.replay.log" "$work/$target.log" || true
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
