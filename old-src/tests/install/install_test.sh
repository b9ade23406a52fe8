#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and prints a job from there,
# through the bin/ link, from another working directory.
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
test -L "$prefix/bin/tarn"
test -x "$prefix/lib/tarn/tarn"
for font in LFNAR LFNAL LFNBR LFNCR LFNCL LFNDR; do
  test -s "$prefix/lib/tarn/$font.TRN"
done
test -s "$prefix/share/man/man1/tarn.1"

cd "$prefix"
for choice in -fa -fb -fc -fd; do
  console=$(TARN_PRINTER="$prefix/job.pcl" "$prefix/bin/tarn" "$choice" -ol "$source/examples/sample.txt" 2>&1)
  case "$console" in
    *" The end."*) ;;
    *) echo "tarn $choice did not finish:"; echo "$console"; exit 1 ;;
  esac
  case "$console" in
    *Unrecognized*|*Illegal*|*FontFile*) echo "tarn $choice complained:"; echo "$console"; exit 1 ;;
  esac
  test -s "$prefix/job.pcl"
done
if [ -x "$prefix/bin/tarn-view" ]; then
  "$prefix/bin/tarn-view" "$prefix/job.pcl" 2> /dev/null
  test -s "$prefix/job-1.png"
fi
echo "installed and printed from $prefix"
