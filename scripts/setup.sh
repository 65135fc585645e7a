#!/usr/bin/env bash
# Installs the Debian packages Vandrel needs (when missing), then configures and builds it.
# Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  libgdal-dev gdal-bin
  libhts-dev vcftools bcftools tabix plink2 r-base-core r-cran-adegenet
  snakemake python3-numpy python3-matplotlib python3-yaml
  python3-dendropy python3-biopython iqtree clang-format-14
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libgl-dev
  xvfb xauth dbus-x11 at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pil python3-lxml librsvg2-bin
  fonts-dejavu-core
  desktop-file-utils
  clang-14 libclang-rt-14-dev
)
scripts/install-packages.sh "${packages[@]}"

build_dir="${1:-build}"
shift || true
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir"
