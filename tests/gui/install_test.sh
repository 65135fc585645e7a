#!/bin/sh
# cmake --install puts the three programs, the user guide and a valid menu entry with its icon in place.
set -eu
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
for file in bin/vandrel bin/vandrel-batch bin/vandrel-import share/doc/Vandrel/user-guide.md \
            share/applications/vandrel.desktop share/icons/hicolor/scalable/apps/vandrel.svg; do
  [ -e "$prefix/$file" ] || { echo "FAIL: $file is not installed"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/vandrel.desktop"
"$prefix/bin/vandrel" --version | grep -q '^vandrel '
echo "PASS: installed"
