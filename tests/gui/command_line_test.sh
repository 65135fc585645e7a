#!/bin/sh
# vandrel's command line: usage, version and wrong options are answered before any display is needed.
set -u
vandrel="$1"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail() { echo "FAIL: $*"; exit 1; }
"$vandrel" --help | grep -q 'vandrel \[OPTIONS\] \[PROJECT_FILE\]' || fail "--help"
"$vandrel" --version | grep -q '^vandrel [0-9]' || fail "--version"
for wrong in "--seed 0" "--seed 161803399" "--seed x" "--nonsense"; do
  # shellcheck disable=SC2086
  "$vandrel" $wrong > /dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "'$wrong' ends with $status instead of 2"
done
echo "PASS: command line"
