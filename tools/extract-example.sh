#!/usr/bin/env bash
# Regenerates the river example's drainage (examples/river/) from the WDBII river lines that GMT's
# GSHHG package carries: the Elbe and its tributaries upstream of Hamburg.
# Usage: tools/extract-example.sh [path of vandrel-import]   (default: build/app/vandrel-import)
set -euo pipefail
cd "$(dirname "$0")/.."

# The box holds the whole Elbe drainage (and pieces of its neighbours, which the import drops).
west=8; east=16; south=49; north=54.2
# The WDBII Elbe ends in Hamburg, where the estuary becomes shoreline.
outlet=9.8228,53.5325
# WDBII lines often stop a few hundred metres short of the river they join.
snap=500
out=examples/river

scripts/install-packages.sh gmt gmt-gshhg-full

importer="${1:-build/app/vandrel-import}"
if [ ! -x "$importer" ]; then
  echo "No importer at $importer: run scripts/setup.sh first (or give its path)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# -Df: full resolution; -Ir: the permanent rivers (levels 1-4), no intermittent rivers and no canals,
# which would join neighbouring drainages.
# Run inside the scratch folder so that GMT's history file stays out of the repository.
(cd "$work" && gmt coast -R"$west/$east/$south/$north" -Df -Ir -M > wdbii.txt)
/usr/bin/python3 tools/wdbii_to_geojson.py "$west" "$east" "$south" "$north" < "$work/wdbii.txt" \
  > "$work/elbe-rivers.geojson"
mkdir -p "$out"
# Kept compressed beside the drainage so that the import can be rerun and tested without GMT.
gzip -9 -n -c "$work/elbe-rivers.geojson" > "$out/elbe-rivers.geojson.gz"

"$importer" "/vsigzip/$out/elbe-rivers.geojson.gz" --nodes "$out/Nodes.txt" --segments "$out/Segments.txt" \
  --outlet "$outlet" --snap "$snap"
