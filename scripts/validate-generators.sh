#!/usr/bin/env bash
# The fast generator against the exact stream, at full size: the demographic models 2-4 on the small
# example and the Elbe over all their generations (RUNS runs per generator, default 2000), the
# coalescent's verification with both generators, and pi, S and F_ST of the Elbe table (DRAWS
# demographic simulations per generator, default 500). Every quantity compared is printed.
# Usage: scripts/validate-generators.sh [BUILD_DIR]   (RUNS=... DRAWS=... to change the sizes;
# ELBE_RUNS=... the Elbe's runs alone, RUNS by default)
# Hours of CPU at the default sizes; the slow tests run the same checks small.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${RUNS:-2000}"
draws="${DRAWS:-500}"
elbe_runs="${ELBE_RUNS:-$runs}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

echo "== Models 2-4: $runs runs per generator on the example, $elbe_runs on the Elbe"
VANDREL_GENERATOR_RUNS="$runs" VANDREL_GENERATOR_ELBE_RUNS="$elbe_runs" VANDREL_GENERATOR_FULL=1 VANDREL_GENERATOR_REPORT=1 \
  "$build/tests/core/test_generators" || status=1

echo "== The coalescent against its exact expectations, with both generators"
"$build/tests/core/test_coalescent_verification" || status=1

echo "== pi, S and F_ST of the Elbe table: $draws draws per generator"
/usr/bin/python3 "$root/tests/validation/compare_generators.py" "$build/app/vandrel-batch" "$root/examples" \
  "$work/elbe" "$draws" || status=1

if [[ $status -eq 0 ]]; then echo "The generators agree."; else echo "The generators differ (see above)." >&2; fi
exit $status
