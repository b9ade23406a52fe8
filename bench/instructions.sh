#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions per input byte of tarn printing a generated CP866 file (the
# same text as bench/throughput.sh), counted by callgrind, in portrait and in
# landscape. The count does not depend on the machine's load.
#
#   bench/instructions.sh [BUILD_DIR] [SIZE_IN_MB]
#
# Needs valgrind and perl.
set -euo pipefail

build=${1:-build}
size=${2:-10}
tarn="$(cd "$build" && pwd)/tarn"
[ -x "$tarn" ] || { echo "no tarn in $build: build it first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$(dirname "${BASH_SOURCE[0]}")/generate_text.sh" "$size" > "$work/input.txt"
: > "$work/empty.txt"
bytes=$(stat -c %s "$work/input.txt")

count() {  # input file, tarn options...
  local input=$1
  shift
  LC_ALL=C TARN_PRINTER="$work/capture.pcl" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    "$tarn" "$@" "$input" > /dev/null 2> "$work/valgrind.log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/valgrind.log"
}

for orientation in portrait landscape; do
  option=-op
  [ "$orientation" = landscape ] && option=-ol
  total=$(count "$work/input.txt" "$option")
  fixed=$(count "$work/empty.txt" "$option")
  perl -e 'my ($label, $total, $fixed, $bytes) = @ARGV;
           printf "%-10s %6.1f MB: %12d instructions, %5.2f per input byte (%5.2f without the %d of start-up and font download)\n",
                  $label, $bytes / 1048576, $total, $total / $bytes, ($total - $fixed) / $bytes, $fixed' \
    "$orientation" "$total" "$fixed" "$bytes"
done
