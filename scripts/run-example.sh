#!/usr/bin/env bash
# Sets up and builds Vandrel, then runs the bundled example: the Elbe drainage, from colonisation to genetic files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
build/app/vandrel-batch --seed 1 "$@" examples/river/river.txt
