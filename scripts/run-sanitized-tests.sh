#!/usr/bin/env bash
# The suite under the address and undefined-behaviour sanitizers. The window's code and tests run in
# the plain build; leaving Qt out here keeps CI within its time on two cores (pass
# -DVANDREL_BUILD_GUI=ON after the script's options to include them).
set -euo pipefail
cd "$(dirname "$0")/.."
# -O1 keeps the asserts of a debug build and runs the scale cases several times faster than -O0.
scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
  -DVANDREL_SANITIZE=ON -DVANDREL_BUILD_BENCH=OFF -DVANDREL_BUILD_GUI=OFF "$@"
# The slow label (the study's workflow, statistics over thousands of runs) runs in the plain build;
# under the sanitizers it would repeat the paths of the unit and verification cases at many times the
# cost.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -LE slow
