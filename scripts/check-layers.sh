#!/usr/bin/env bash
# The layers of the core depend one way: util -> network -> demography -> genetics -> core. A file may
# include its own folder and the folders below it, never one above, and no core folder includes Qt.
# The image module draws for the window and for vandrel-batch alike, so it stays free of widgets.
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
done
if grep -rnE '#include\s*[<"]Q' "${layers[@]}"; then
  echo "Qt include found in the core" >&2
  status=1
fi
if grep -rnE '#include\s*[<"](QtWidgets|QWidget|QApplication|QLabel|QMainWindow|QDialog|QScrollArea)' image; then
  echo "widget include found in the image module" >&2
  status=1
fi
[[ $status -eq 0 ]] && echo "layers ok"
exit $status
