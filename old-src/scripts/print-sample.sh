#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# On a fresh Debian machine: installs what building needs, builds tarn with
# its fonts and tarn-view (not the tests), and prints the sample page to a
# capture file in the build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh
cmake -S . -B build -DTARN_BUILD_TESTS=OFF
cmake --build build -j"$(nproc)"
TARN_PRINTER=build/sample.pcl build/tarn examples/sample.txt
echo "The printer stream is in build/sample.pcl ($(stat -c %s build/sample.pcl) bytes)."
if [ -x build/tarn-view ]; then
  build/tarn-view build/sample.pcl
fi
