#!/usr/bin/env bash
# Sets up and builds Vandrel, then runs the bundled example drainage.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
build/app/vandrel-batch --seed 12345 "$@" examples/example.txt
