#!/usr/bin/env bash
# Every C++ file of the project is formatted as .clang-format says, by the one pinned clang-format, so
# that the check does not change its mind with the tool's version.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh clang-format-14
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format-14 --dry-run --Werror "${files[@]}"
echo "format ok (${#files[@]} files)"
