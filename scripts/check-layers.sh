#!/usr/bin/env bash
# The core stays free of Qt: no header or source under the core folders may include one. The image
# module draws for the window and for vandrel-batch alike, so it stays free of widgets.
set -euo pipefail
cd "$(dirname "$0")/.."
if grep -rnE '#include\s*[<"]Q' core network demography genetics util; then
  echo "Qt include found in the core" >&2
  exit 1
fi
if grep -rnE '#include\s*[<"](QtWidgets|QWidget|QApplication|QLabel|QMainWindow|QDialog|QScrollArea)' image; then
  echo "widget include found in the image module" >&2
  exit 1
fi
echo "layers ok"
