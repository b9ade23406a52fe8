#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed and peak memory of tarn-view drawing a generated 100-sheet job at
# 300 dpi, to PNG files and to one PDF, on one worker and on the default
# (one for each processor), and the bytes a sheet of each output, next to
# the figures before: 38 ms a sheet PNG output took before the sheets were
# kept packed and encoded in parallel, and the PDF of a one-bit image a
# sheet (7.8 ms and 1.4 ms a sheet, 78 KB a sheet of this job). Then the
# time per input byte and the peak memory of hostile jobs beside plain text
# in the printer's own font: one big glyph struck 100,000 times over, two
# struck by turns, and cells of the printer's own font ten inches wide.
#
#   bench/view.sh [BUILD_DIR] [SHEETS]
#
# Needs tarn and its soft fonts built, GNU time (/usr/bin/time) and perl.
set -euo pipefail

build=${1:-build}
sheets=${2:-100}
tarn="$(cd "$build" && pwd)/tarn"
viewer="$(cd "$build" && pwd)/tarn-view"
[ -x "$tarn" ] && [ -x "$viewer" ] || { echo "no tarn or tarn-view in $build: build it first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is not installed (Debian package \"time\")" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Russian and Latin words with box characters, CR LF ends, a form feed every
# 50 lines: one Letter sheet a form feed.
perl -e '
  my @words = ("\x8f\xe0\xa8\xa2\xa5\xe2", "\xac\xa8\xe0", "text", "\xb3", "12345", "\x84\xae\xac", "\xc4\xc4\xc4\xc4", "\xda\xc4\xbf");
  srand(1); binmode STDOUT;
  for my $line (1 .. $ARGV[0] * 50) {
    print join(" ", map { $words[int(rand(@words))] } 1..11), "\r\n";
    print "\f" if $line % 50 == 0 && $line < $ARGV[0] * 50;
  }' "$sheets" > "$work/job.txt"
TARN_PRINTER="$work/job.pcl" "$tarn" "$work/job.txt" > /dev/null 2>&1
printed=$("$viewer" -j 1 -o "$work/count.pdf" "$work/job.pcl" 2>&1 | grep -c ': sheet [0-9]*: page ' || true)
rm -f "$work/count.pdf"
echo "job: $printed sheets, Letter portrait, 300 dpi; $(nproc) processors"
printf '%-22s %10s %12s %12s %12s %14s\n' "run" "best of 3" "ms a sheet" "before" "memory peak" "bytes a sheet"

# Runs tarn-view three times; shows the best wall time, the time a sheet and
# the peak resident memory of one more run.
measure() {  # label, output, workers
  local label=$1 output=$2 workers=$3 best=0 start end elapsed
  for _ in 1 2 3; do
    rm -f "$work"/out*
    start=$(date +%s%N)
    "$viewer" -r 300 -j "$workers" -o "$work/$output" "$work/job.pcl" 2> /dev/null
    end=$(date +%s%N)
    elapsed=$(( (end - start) / 1000 ))
    if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  rm -f "$work"/out*
  /usr/bin/time -o "$work/time" -f "%M" "$viewer" -r 300 -j "$workers" -o "$work/$output" "$work/job.pcl" 2> /dev/null
  local bytes
  bytes=$(cat "$work"/out* | wc -c)
  perl -e 'my ($label, $micro, $sheets, $kb, $bytes) = @ARGV;
           my $before = $label =~ /PNG/ ? "38" : $label =~ /-j 1\b/ ? "7.8" : "1.4";
           printf "%-22s %8.3f s %12.1f %12s %9.1f MB %14.0f\n", $label, $micro / 1e6, $micro / 1e3 / $sheets,
                  $before, $kb / 1024, $bytes / $sheets' \
    "$label" "$best" "$printed" "$(tail -n 1 "$work/time")" "$bytes"
}

cores=$(nproc)
measure "PNG, -j 1" "out-%d.png" 1
measure "PNG, -j $cores (default)" "out-%d.png" "$cores"
measure "PDF, -j 1" "out.pdf" 1
measure "PDF, -j $cores (default)" "out.pdf" "$cores"
ls -l "$work/out.pdf" | awk '{ printf "PDF file: %.1f KB (it was 7.8 MB)\n", $5 / 1024 }'

# Jobs made to be costly, each beside plain text: the same text as the job
# above sent to the printer as it is, so that the printer's own font draws it.
# A soft font with 512 x 511-dot characters, A a checkerboard and B its
# negative, struck 100,000 times where they stand (no advance): A alone, or
# A and B by turns so that every strike is drawn. Then the printer's own
# font at 0.1 to 0.99 characters per inch, a new pitch for each character.
strikes='
  binmode STDOUT;
  my ($strikes) = @ARGV;
  my ($width, $height) = (512, 511);
  my $bytesPerRow = int(($width + 7) / 8);
  my $header = pack("n C C n n n n C C n n n n", 26, 0, 2, 0, $height, $width, $height, 0, 0, 341,
                    $width * 4, $height * 4, 0) . "\0" x 4;
  print "\x1bE\x1b*c1D\x1b)s26W$header";
  for my $code (65, 66) {
    my $raster = join("", map { (($_ + $code) % 2 ? "\xaa" : "\x55") x $bytesPerRow } 0 .. $height - 1);
    my $character = pack("C C C C C C n n n n n", 4, 0, 14, 1, 0, 0, 0, $height, $width, $height, $width * 4)
                    . $raster;
    print "\x1b*c${code}E\x1b(s" . length($character) . "W$character";
  }
  print "\x1b(1X\x1b&k0H\x1b*p300x1000Y", substr($strikes x 100000, 0, 100000), "\f";'
perl -e "$strikes" A > "$work/overstrike.pcl"
perl -e "$strikes" AB > "$work/by-turns.pcl"
perl -e '
  binmode STDOUT;
  for my $round (1 .. 10) { printf "\x1b(s0.%02dHA\r", $_ for 10 .. 99; }
  print "\f";' > "$work/huge-cells.pcl"
cp "$work/job.txt" "$work/plain.pcl"

echo
echo "hostile jobs beside plain text, PNG, -j 1, 300 dpi (best of 3)"
printf '%-34s %10s %10s %12s %10s %12s\n' "job" "bytes" "time" "us a byte" "x plain" "memory peak"
plainPerByte=0
# Runs tarn-view on one job three times; shows the best wall time, the
# time an input byte, that time over plain text's, and the peak resident
# memory of one more run.
perByte() {  # label, job
  local label=$1 job=$2 best=0 start end elapsed bytes
  bytes=$(wc -c < "$job")
  for _ in 1 2 3; do
    rm -f "$work"/out*
    start=$(date +%s%N)
    "$viewer" -r 300 -j 1 -o "$work/out-%d.png" "$job" 2> /dev/null
    end=$(date +%s%N)
    elapsed=$(( (end - start) / 1000 ))
    if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  rm -f "$work"/out*
  /usr/bin/time -o "$work/time" -f "%M" "$viewer" -r 300 -j 1 -o "$work/out-%d.png" "$job" 2> /dev/null
  rm -f "$work"/out*
  if [ "$plainPerByte" = 0 ]; then plainPerByte=$(perl -e 'printf "%.6f", $ARGV[0] / $ARGV[1]' "$best" "$bytes"); fi
  perl -e 'my ($label, $bytes, $micro, $plain, $kb) = @ARGV;
           printf "%-34s %10d %8.3f s %12.2f %10.1f %9.1f MB\n", $label, $bytes, $micro / 1e6, $micro / $bytes,
                  $micro / $bytes / $plain, $kb / 1024' \
    "$label" "$bytes" "$best" "$plainPerByte" "$(tail -n 1 "$work/time")"
}
perByte "plain text, the printer's own font" "$work/plain.pcl"
perByte "one glyph struck 100,000 times" "$work/overstrike.pcl"
perByte "two glyphs by turns, 100,000" "$work/by-turns.pcl"
perByte "own font 10 inches wide, 900 pitches" "$work/huge-cells.pcl"
