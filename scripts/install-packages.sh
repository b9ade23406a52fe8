#!/usr/bin/env bash
# Installs the Debian packages that building and testing tarn need, if any is missing.
set -euo pipefail

packages=(
  build-essential cmake       # the compiler and the build
  libgtest-dev                # the test suite
  libfreetype-dev fonts-freefont-ttf  # the font builder renders GNU FreeMono
  libpng-dev                  # tarn-view writes PNG
  libqpdf-dev zlib1g-dev      # tarn-view writes PDF
  poppler-utils               # the tests read tarn-view's PDF back
  tesseract-ocr tesseract-ocr-rus tesseract-ocr-eng  # the tests read printed sheets back
  clang libclang-rt-14-dev    # fuzzing with libFuzzer
  time perl                   # the benchmark
  libcups2-dev                # building the CUPS filter tarn-cups
  cups cups-client cups-ipp-utils  # the queue tests run a CUPS server of their own, lp, lpadmin, ipptool, cupstestppd
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
echo "Installing: ${missing[*]}"
run apt-get update -q
DEBIAN_FRONTEND=noninteractive run apt-get install -y -q --no-install-recommends "${missing[@]}"
