#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages tarn needs, if any is missing:
#   scripts/install-packages.sh          what building, packaging and printing need
#   scripts/install-packages.sh --tests  and what only the tests, fuzzing and the benchmark use
set -euo pipefail

build_packages=(
  build-essential cmake       # the compiler and the build
  dpkg-dev                    # scripts/make-deb.sh
  libfreetype-dev fonts-freefont-ttf  # the font builder renders GNU FreeMono
  libpng-dev                  # tarn-view writes PNG; tarn-printer decodes PNG pictures
  libjpeg-dev                 # tarn-printer decodes JPEG pictures
  zlib1g-dev                  # tarn-view deflates its PDF
  libcups2-dev                # building the CUPS filter tarn-cups
  libpappl-dev pkg-config     # building the printer application tarn-printer
  libpam0g-dev                # tarn-printer checks remote administrators' passwords through PAM
)
test_packages=(
  libgtest-dev                # the test suite
  poppler-utils               # the tests read tarn-view's PDF back
  tesseract-ocr tesseract-ocr-rus tesseract-ocr-eng  # the tests read printed sheets back
  lintian                     # the package check
  clang libclang-rt-14-dev    # fuzzing with libFuzzer
  time perl                   # the benchmark
  cups cups-client cups-ipp-utils  # the queue tests run a CUPS server of their own, lp, lpadmin, ipptool, cupstestppd
  cups-filters ghostscript    # the raster path: PDF, PostScript and pictures become CUPS raster; the tests draw them
  curl                        # the printer application tests read its web pages
  valgrind                    # the printer application's lifetime test runs the server under it
  dbus-daemon avahi-daemon avahi-utils iproute2  # the LAN tests run a system bus, avahi and a veth pair of their own
  imagemagick                 # the IPP suites from a LAN address: their JPEGs
  chromium python3            # a headless browser changes a printer default on its web page, driven by a script
)

packages=("${build_packages[@]}")
case ${1:-} in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
echo "Installing: ${missing[*]}"
run apt-get update -q
DEBIAN_FRONTEND=noninteractive run apt-get install -y -q --no-install-recommends "${missing[@]}"
