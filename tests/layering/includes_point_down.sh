#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every include in src/ points to the file's own folder or to a folder below
# it. From the top: the job (driver, command line, line motion, printer
# set-up), the fonts, the input, the printer channel, the run-time services
# every part uses (console, termination, file checks), the platform layer,
# and the common records; below them all, the header-only pieces of libs/
# that tarn shares with others: a host and port, and the constexpr table of
# the papers and the fonts' metrics (papers/papers.h), and the scan over PCL
# commands (pclescape/escape_scan.h). They have no code to link and no
# contact with the system.
set -euo pipefail
source_dir=${1:-$(dirname "$0")/../..}
cd "$source_dir/src"

declare -A level=([job]=7 [fonts]=6 [input]=5 [printer]=4 [runtime]=3 [platform]=2 [common]=1 [hostport]=0
  [papers]=0 [pclescape]=0)
status=0
for file in */*.h */*.cc; do
  folder=${file%%/*}
  if [ -z "${level[$folder]:-}" ]; then
    echo "$file: folder $folder has no place in the layering"
    status=1
    continue
  fi
  while IFS= read -r included; do
    target=${included%%/*}
    if [ -z "${level[$target]:-}" ]; then
      echo "$file includes $included, from a folder with no place in the layering"
      status=1
    elif [ "${level[$target]}" -gt "${level[$folder]}" ]; then
      echo "$file includes $included, from a folder above its own"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done
exit $status
