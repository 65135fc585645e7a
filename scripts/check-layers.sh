#!/usr/bin/env bash
# The core stays free of Qt: no header or source under the core folders may include one.
set -euo pipefail
cd "$(dirname "$0")/.."
if grep -rnE '#include\s*[<"]Q' core network demography genetics util; then
  echo "Qt include found in the core" >&2
  exit 1
fi
echo "layers ok"
