#!/usr/bin/env bash
# The layers of the core depend one way: util -> network -> demography -> genetics -> core. A file may
# include its own folder and the folders below it, never one above, and no core folder includes Qt.
# The image module draws for the window and for vandrel-batch alike, so it stays free of widgets.
# The front ends (app/, gui/, image/) read a run through core/WorldView.h, never through the
# generation database or the demes themselves.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(util network demography genetics core)
status=0
for i in "${!layers[@]}"; do
  folder="${layers[$i]}"
  above=("${layers[@]:$((i + 1))}" app gui image)
  pattern="$(IFS='|'; echo "${above[*]}")"
  if grep -rnE "#include\s*\"($pattern)/" "$folder"; then
    echo "$folder/ includes a layer above it (allowed: ${layers[*]:0:$((i + 1))})" >&2
    status=1
  fi
  # A layer's tests link that layer alone; the World's fixtures belong to the tests of the core.
  if [[ "$folder" != core ]] &&
    grep -rnE "#include\s*\"(($pattern)/|support/(FakeWindow|DrainageFixtures)\.h)" "tests/$folder"; then
    echo "tests/$folder/ includes a layer above it: a test that needs it belongs in tests/core/" >&2
    status=1
  fi
done
if grep -rnE '#include\s*[<"]Q' "${layers[@]}"; then
  echo "Qt include found in the core" >&2
  status=1
fi
if grep -rnE '#include\s*[<"](QtWidgets|QWidget|QApplication|QLabel|QMainWindow|QDialog|QScrollArea)' image; then
  echo "widget include found in the image module" >&2
  status=1
fi
if grep -rnE '#include\s*"(demography/StateDB|genetics/TDemeCollection)\.h"' app gui image; then
  echo "a front end includes the database or the demes: read them through core/WorldView.h" >&2
  status=1
fi
[[ $status -eq 0 ]] && echo "layers ok"
exit $status
