#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions per input byte of tarn printing a generated CP866 file (the
# same text as bench/throughput.sh), counted by callgrind, in portrait and in
# landscape; then the same words as UTF-8 with LF ends, with wrapping on and
# off, against the code page 866 file in portrait. The count does not depend
# on the machine's load.
#
#   bench/instructions.sh [BUILD_DIR] [SIZE_IN_MB]
#
# Needs valgrind, perl and iconv.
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
  env LC_ALL=C TARN_PRINTER="$work/capture.pcl" ${settings:-} valgrind --tool=callgrind \
    --callgrind-out-file="$work/callgrind.out" "$tarn" "$@" "$input" > /dev/null 2> "$work/valgrind.log"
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

iconv -f CP866 -t UTF-8 "$work/input.txt" | perl -pe 's/\r\n/\n/' > "$work/utf8.txt"
utf8Bytes=$(stat -c %s "$work/utf8.txt")
codePage=$(count "$work/input.txt" -op)
for wrap in on off; do
  total=$(settings="TARN_CHARSET=UTF-8 TARN_WRAP=$wrap" count "$work/utf8.txt" -op)
  fixed=$(settings="TARN_CHARSET=UTF-8 TARN_WRAP=$wrap" count "$work/empty.txt" -op)
  perl -e 'my ($label, $total, $fixed, $bytes, $codePage) = @ARGV;
           printf "%-18s %6.1f MB: %12d instructions, %5.2f per input byte (%5.2f without start-up), %.2f times code page 866\n",
                  $label, $bytes / 1048576, $total, $total / $bytes, ($total - $fixed) / $bytes, $total / $codePage' \
    "UTF-8, wrap $wrap" "$total" "$fixed" "$utf8Bytes" "$codePage"
done
