#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Throughput and peak memory of tarn printing a large generated CP866 file to
# a capture file, next to cat copying the same file (also with the flush to
# the disk that tarn makes before it reports the job printed), in one run.
#
#   bench/throughput.sh [BUILD_DIR] [SIZES_IN_MB...]
#
# Needs GNU time (/usr/bin/time, Debian package "time") and perl.
set -euo pipefail

build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 50)
tarn="$(cd "$build" && pwd)/tarn"
[ -x "$tarn" ] || { echo "no tarn in $build: build it first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

generate() { "$(dirname "${BASH_SOURCE[0]}")/generate_text.sh" "$1"; }

# Runs a command five times; shows the best wall time, the throughput on the
# input and the peak memory (resident set) of the run.
measure() {  # label, output file, command...
  local label=$1 out=$2
  shift 2
  local best=0 start end elapsed
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" > /dev/null 2> /dev/null
    end=$(date +%s%N)
    elapsed=$(( (end - start) / 1000 ))
    if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  /usr/bin/time -o "$work/time" -f "%M" "$@" > /dev/null 2> /dev/null
  local kilobytes
  kilobytes=$(tail -n 1 "$work/time")
  perl -e 'my ($label, $micro, $bytes, $kb) = @ARGV;
           printf "%-28s %9.3f s %9.1f MB/s %8.1f MB peak\n", $label, $micro / 1e6,
                  $bytes / 1048576 / ($micro / 1e6), $kb / 1024' \
    "$label" "$best" "$(stat -c %s "$input")" "$kilobytes"
  rm -f "$out"
}

printf '%-28s %11s %14s %13s\n' "run" "best of 5" "throughput" "memory"
for size in "${sizes[@]}"; do
  input="$work/input-$size.txt"
  generate "$size" > "$input"
  capture="$work/capture.pcl"
  measure "cat, $size MB" "$capture" sh -c "cat '$input' > '$capture'"
  # tarn flushes a capture file to the disk before it says the job is done.
  measure "cat and fsync, $size MB" "$capture" sh -c "cat '$input' > '$capture' && sync '$capture'"
  measure "tarn portrait, $size MB" "$capture" env TARN_PRINTER="$capture" "$tarn" "$input"
  measure "tarn landscape, $size MB" "$capture" env TARN_PRINTER="$capture" "$tarn" -ol "$input"
done
