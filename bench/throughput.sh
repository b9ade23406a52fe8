#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Throughput and peak memory of every path of a text job, side by side in one
# run: the same generated text as code page 866 (CR LF ends), as UTF-8 (LF
# ends) and as KOI8-R, printed by tarn to a capture file, by the CUPS filter
# tarn-cups, by enscript (to PostScript), on a terminal and redirected, next
# to cat and to dd writing the same bytes with conv=fsync. The rounds are
# interleaved (every run once, nine times over; BENCH_ROUNDS sets how many)
# and each run's median is shown, so that a change in the machine's load
# falls on all of them alike. The ratios that matter come last, each the
# median of the ratios within one round, where the two runs met the same
# load.
#
#   bench/throughput.sh [BUILD_DIR] [SIZES_IN_MB...]
#
# Needs GNU time (/usr/bin/time, Debian package "time"), perl, iconv, script
# (util-linux) and, for its row, enscript.
set -euo pipefail

build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(30)
build=$(cd "$build" && pwd)
tarn="$build/tarn"
filter="$build/tarn-cups"
[ -x "$tarn" ] || { echo "no tarn in $build: build it first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rounds=${BENCH_ROUNDS:-9}

generate() { "$(dirname "${BASH_SOURCE[0]}")/generate_text.sh" "$1"; }

# One run of a command: its wall time in microseconds into $work/time.<label>,
# and its peak memory (resident set, in kilobytes) into $work/memory.<label>.
runOnce() {  # label, command...
  local label=$1
  shift
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2> /dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 )) >> "$work/time.$label"
}

peakMemory() {  # label, command...
  local label=$1
  shift
  /usr/bin/time -o "$work/memory.$label" -f "%M" "$@" > /dev/null 2> /dev/null || true
}

for size in "${sizes[@]}"; do
  cp866="$work/cp866-$size.txt"
  utf8="$work/utf8-$size.txt"
  koi8="$work/koi8-$size.txt"
  generate "$size" > "$cp866"
  iconv -f CP866 -t UTF-8 "$cp866" | perl -pe 's/\r\n/\n/' > "$utf8"
  iconv -f CP866 -t KOI8-R "$cp866" > "$koi8"
  capture="$work/capture.pcl"
  # The bytes that tarn writes for the code page 866 file, for dd to write.
  env LC_ALL=C TARN_PRINTER="$work/job.pcl" "$tarn" "$cp866" > /dev/null 2>&1
  labels=()
  declare -A commands=()
  declare -A inputs=()
  add() {  # label, input file, command (a shell command line)
    labels+=("$1")
    inputs[$1]=$2
    commands[$1]=$3
  }
  add "cat" "$cp866" "cat '$cp866' > '$capture'"
  add "dd conv=fsync, input" "$cp866" "dd if='$cp866' of='$capture' bs=64k conv=fsync"
  add "dd conv=fsync, tarn's bytes" "$cp866" "dd if='$work/job.pcl' of='$capture' bs=64k conv=fsync"
  add "tarn cp866, wrap off" "$cp866" "LC_ALL=C TARN_PRINTER='$capture' '$tarn' '$cp866'"
  add "tarn UTF-8, wrap on" "$utf8" "TARN_CHARSET=UTF-8 TARN_PRINTER='$capture' '$tarn' '$utf8'"
  add "tarn UTF-8, wrap off" "$utf8" "TARN_CHARSET=UTF-8 TARN_WRAP=off TARN_PRINTER='$capture' '$tarn' '$utf8'"
  add "tarn UTF-8 locale, default" "$utf8" "LANG=C.UTF-8 TARN_PRINTER='$capture' '$tarn' '$utf8'"
  if [ -x "$filter" ]; then
    add "tarn-cups UTF-8" "$utf8" "PPD= '$filter' 1 user bench 1 '' '$utf8' > '$capture'"
  fi
  if command -v enscript > /dev/null; then
    add "enscript KOI8-R" "$koi8" "enscript -q -X koi8 -o '$capture' '$koi8'"
  fi
  # The console on a terminal (script gives tarn one) and redirected, both
  # under script so that only the console differs.
  add "tarn cp866, terminal" "$cp866" \
    "script -qec \"LC_ALL=C TARN_PRINTER='$capture' '$tarn' '$cp866'\" /dev/null"
  add "tarn cp866, redirected" "$cp866" \
    "script -qec \"LC_ALL=C TARN_PRINTER='$capture' '$tarn' '$cp866' 2> /dev/null\" /dev/null"

  rm -f "$work"/time.* "$work"/memory.*
  for _ in $(seq "$rounds"); do
    for index in "${!labels[@]}"; do
      runOnce "$index" sh -c "${commands[${labels[$index]}]}"
      rm -f "$capture"
      # What one run left for the disk (enscript's PostScript, the filter's
      # held stream) is written out before the next run, not during it.
      sync
    done
  done
  for index in "${!labels[@]}"; do
    peakMemory "$index" sh -c "${commands[${labels[$index]}]}"
    rm -f "$capture"
  done

  printf '%s MB of text\n' "$size"
  printf '%-30s %11s %12s %11s\n' "run" "median" "throughput" "memory"
  for index in "${!labels[@]}"; do
    label=${labels[$index]}
    perl -e 'my ($label, $file, $bytes, $memoryFile) = @ARGV;
             open my $in, "<", $file or die; my @t = sort { $a <=> $b } map { chomp; $_ } <$in>;
             my $median = $t[$#t / 2];
             my $kb = "?"; if (open my $m, "<", $memoryFile) { my @l = <$m>; $kb = $l[-1]; chomp $kb; }
             printf "%-30s %9.3f s %7.1f MB/s %8s\n", $label, $median / 1e6,
                    $bytes / 1048576 / ($median / 1e6), $kb =~ /^\d+$/ ? sprintf("%.1f MB", $kb / 1024) : "?"' \
      "$label" "$work/time.$index" "$(stat -c %s "${inputs[$label]}")" "$work/memory.$index"
  done
  # ratio LABEL_A LABEL_B: the median over the rounds of A's time over B's.
  ratio() {
    local a b
    for index in "${!labels[@]}"; do
      [ "${labels[$index]}" = "$1" ] && a=$index
      [ "${labels[$index]}" = "$2" ] && b=$index
    done
    [ -n "${a:-}" ] && [ -n "${b:-}" ] || return 0
    paste "$work/time.$a" "$work/time.$b" |
      perl -e 'my @r = sort { $a <=> $b } map { my ($x, $y) = split; $x / $y } <STDIN>;
               printf "%-58s %5.2f (%.2f to %.2f)\n", $ARGV[0], $r[$#r / 2], $r[0], $r[-1]' "$1 / $2"
  }
  printf '\nratios, median within a round (lowest to highest)\n'
  ratio "tarn UTF-8, wrap on" "tarn cp866, wrap off"
  ratio "tarn-cups UTF-8" "tarn UTF-8, wrap on"
  ratio "enscript KOI8-R" "tarn-cups UTF-8"
  ratio "tarn cp866, wrap off" "dd conv=fsync, tarn's bytes"
  ratio "tarn cp866, terminal" "tarn cp866, redirected"
  unset commands inputs
done
