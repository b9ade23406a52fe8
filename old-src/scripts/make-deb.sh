#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package build/tarn_VERSION_ARCH.deb from a fresh
# configure of this tree in build-deb/: a release build for /usr with
# Debian's hardening flags, linked against the system's C++ runtime, without
# the test suite. Install it with: sudo apt install ./build/tarn_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build-deb

scripts/install-packages.sh

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS

rm -rf "$tree"
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DTARN_BUILD_TESTS=OFF -DTARN_STATIC_RUNTIME=OFF > /dev/null
cmake --build "$tree" -j"$(nproc)" > /dev/null
cmake --build "$tree" --target tarn_deb > /dev/null
mkdir -p build
for package in "$tree"/package/tarn_*.deb; do
  cp "$package" build/
  echo "build/${package##*/}: $(stat -c %s "$package") bytes"
done
