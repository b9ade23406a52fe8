#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tarn-raster run by hand, the way the scheduler runs it, on CUPS raster
# drawn by Ghostscript: the PJL job and its pages, a raster that ends inside
# a page or in a page header, a raster the printer cannot take, no pages, and
# a cancel.
#   raster_filter_test.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/cups_server.sh"
command -v gs > /dev/null || skip "Ghostscript is not installed (Debian package ghostscript)"
make_work "$build_dir"
filter=$work/lib/tarn/tarn-raster
run_filter() { env -i PATH=/usr/bin:/bin TMPDIR="$work/spool/tmp" "$filter" "$@"; }

# raster FILE BITS [PAGES]: pages of text and a box as the cups device draws
# them for the queue, 1-bit black (or BITS-bit gray).
raster() {
  local page
  {
    echo "%!PS"
    for page in $(seq 1 "${3:-2}"); do
      echo "/Helvetica findfont 30 scalefont setfont 72 650 moveto (Page $page) show 72 72 200 100 rectfill showpage"
    done
  } > "$work/pages.ps"
  local space=3
  [ "$2" -eq 8 ] && space=0
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=cups -r300 -dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 \
    -dcupsBitsPerColor="$2" -dcupsColorSpace="$space" -sOutputFile="$1" "$work/pages.ps" 2> /dev/null ||
    fail "Ghostscript did not draw $1"
}

raster "$work/two.ras" 1
run_filter 7 someone $'report\r\n"@PJL' 3 '' "$work/two.ras" > "$work/out.bin" 2> "$work/err.txt" ||
  fail "the filter failed: $(cat "$work/err.txt")"
start=$(printf '\033%%-12345X@PJL JOB NAME="report@PJL"\r\n@PJL SET PAPER=LETTER\r\n@PJL ENTER LANGUAGE=PCL\r\n\033E')
end=$(printf '\033E\033%%-12345X@PJL EOJ NAME="report@PJL"\r\n\033%%-12345X')
[ "$(head -c ${#start} "$work/out.bin")" = "$start" ] || fail "the job does not start with the PJL job and a reset"
[ "$(tail -c ${#end} "$work/out.bin")" = "$end" ] || fail "the job does not end with a reset and the PJL end"
# The copies are the converters' to make: the raster goes out once.
[ "$(grep -ao $'\033&l1x2a0o0E' "$work/out.bin" | wc -l)" -eq 2 ] || fail "not two Letter pages set up"
[ "$(grep -c '^PAGE: ' "$work/err.txt")" -eq 2 ] && grep -qx 'PAGE: 2 1' "$work/err.txt" ||
  fail "no PAGE: line for each page: $(cat "$work/err.txt")"
cp "$work/out.bin" "$work/out-first.bin"
"$build_dir/tarn-view" -o "$work/sheet-%d.png" "$work/out.bin" 2> "$work/view.txt" || fail "tarn-view failed"
[ "$(grep -c '^tarn-view: sheet [0-9]*: ' "$work/view.txt")" -eq 2 ] || fail "tarn-view drew: $(cat "$work/view.txt")"
# Standard input makes the same job.
run_filter 7 someone $'report\r\n"@PJL' 3 '' < "$work/two.ras" > "$work/stdin.bin" 2> /dev/null ||
  fail "the filter failed on standard input"
cmp -s "$work/out.bin" "$work/stdin.bin" || fail "standard input made another job"

# A landscape page of the whole A4 paper at 600 dots per inch: set up as A4
# landscape, and drawn as Ghostscript draws the page (tarn-view turning the
# sheet upright), but for what lies outside the printable area.
{
  echo "%!PS"
  echo "/Helvetica findfont 40 scalefont setfont 100 450 moveto (Landscape A4) show"
  echo "4 setlinewidth 40 40 762 515 rectstroke 300 100 300 150 rectfill showpage"
} > "$work/wide.ps"
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=cups -r600 -dDEVICEWIDTHPOINTS=842 -dDEVICEHEIGHTPOINTS=595 \
  -dcupsBitsPerColor=1 -dcupsColorSpace=3 -sOutputFile="$work/wide.ras" "$work/wide.ps" 2> /dev/null ||
  fail "Ghostscript did not draw the landscape page"
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r600 -g7014x4960 -dFIXEDMEDIA -sOutputFile="$work/wide.pbm" \
  "$work/wide.ps" || fail "Ghostscript did not draw the landscape reference"
run_filter 12 someone wide 1 '' "$work/wide.ras" > "$work/out.bin" 2> "$work/err.txt" ||
  fail "the filter failed on a landscape page: $(cat "$work/err.txt")"
grep -aq $'\033&l1x26a1o0E\033\*t600R\033\*r0f6778S' "$work/out.bin" || fail "the landscape page is not set up as A4 landscape"
grep -aq '@PJL SET PAPER=A4' "$work/out.bin" || fail "the landscape job's PJL does not name A4"
"$build_dir/tarn-view" -r 600 --upright -o "$work/wide-%d.png" "$work/out.bin" 2> "$work/view.txt" || fail "tarn-view failed"
grep -q 'A4, landscape' "$work/view.txt" || fail "tarn-view drew: $(cat "$work/view.txt")"
"$build_dir/cups/tests/tarn_test_sheet_compare" "$work/wide.pbm" "$work/wide-1.png" > "$work/compare.txt" ||
  fail "the landscape sheet differs from the page: $(cat "$work/compare.txt")"
echo "landscape A4 at 600: $(cat "$work/compare.txt")"

# A raster that ends inside the second page: nothing at all is sent.
head -c $(($(stat -c %s "$work/two.ras") * 3 / 4)) "$work/two.ras" > "$work/cut.ras"
if run_filter 8 someone cut 1 '' "$work/cut.ras" > "$work/out.bin" 2> "$work/err.txt"; then
  fail "the filter printed a raster cut inside a page"
fi
grep -qx 'ERROR: The page raster ended inside page 2; nothing was printed' "$work/err.txt" ||
  fail "no message for the cut raster: $(cat "$work/err.txt")"
[ ! -s "$work/out.bin" ] || fail "a cut raster sent $(stat -c %s "$work/out.bin") bytes"

# A second page whose header is cut, or garbage, or a few stray bytes after
# the last page: nothing at all is sent either, in the plain raster that
# Ghostscript draws and in the compressed PWG raster (its reader buffers).
# refused_raster NAME FILE: the filter ends with status 1, the message, no byte sent.
refused_raster() {
  if run_filter 8 someone "$1" 1 '' "$2" > "$work/out.bin" 2> "$work/err.txt"; then
    fail "the filter printed $1: $(cat "$work/err.txt")"
  fi
  grep -qx 'ERROR: The page raster has a cut or bad header for page 2; nothing was printed' "$work/err.txt" ||
    fail "no message for $1: $(cat "$work/err.txt")"
  [ ! -s "$work/out.bin" ] || fail "$1 sent $(stat -c %s "$work/out.bin") bytes"
}
# header_cases KIND FILE: FILE holds two pages; the first ends at byte FIRST_END.
header_cases() {
  local kind=$1 file=$2 first_end=$3
  head -c $((first_end + 100)) "$file" > "$work/$kind-cut-header.ras"
  refused_raster "$kind with the second header cut" "$work/$kind-cut-header.ras"
  head -c $((first_end + 3)) "$file" > "$work/$kind-stray.ras"
  refused_raster "$kind with three stray bytes after the first page" "$work/$kind-stray.ras"
  # The width, height, bits and bytes per line of the second header as text.
  cp "$file" "$work/$kind-bad-header.ras"
  printf 'garbage garbage garbage garbage' |
    dd of="$work/$kind-bad-header.ras" bs=1 seek=$((first_end + 372)) conv=notrunc status=none
  refused_raster "$kind with a garbage second header" "$work/$kind-bad-header.ras"
  # The first page alone is a whole raster.
  head -c "$first_end" "$file" > "$work/$kind-first.ras"
  run_filter 8 someone first 1 '' "$work/$kind-first.ras" > "$work/out.bin" 2> "$work/err.txt" ||
    fail "the filter failed on the first page of $kind alone: $(cat "$work/err.txt")"
  grep -qx 'INFO: Printed 1 page' "$work/err.txt" || fail "$kind: not one page printed: $(cat "$work/err.txt")"
}
raster "$work/one.ras" 1 1
header_cases plain "$work/two.ras" "$(stat -c %s "$work/one.ras")"
if [ -x /usr/lib/cups/filter/rastertopwg ]; then
  for pages in one two; do
    /usr/lib/cups/filter/rastertopwg 1 someone "$pages" 1 '' "$work/$pages.ras" > "$work/$pages.pwg" 2> /dev/null ||
      fail "rastertopwg did not convert $pages.ras"
  done
  header_cases PWG "$work/two.pwg" "$(stat -c %s "$work/one.pwg")"
else
  echo "rastertopwg (Debian package cups-filters) is not installed: compressed raster left out"
fi

# 8-bit gray: refused, nothing sent.
raster "$work/gray.ras" 8 1
if run_filter 9 someone gray 1 '' "$work/gray.ras" > "$work/out.bin" 2> "$work/err.txt"; then
  fail "the filter printed 8-bit gray"
fi
grep -qx 'ERROR: The page raster has 8 bits per dot; the printer takes 1-bit black' "$work/err.txt" ||
  fail "no message for 8-bit gray: $(cat "$work/err.txt")"
[ ! -s "$work/out.bin" ] || fail "8-bit gray sent bytes"

# The raster choices are read by the job model's table: one outside it is
# refused before the raster is read, with nothing sent; the table's own
# values, in any letter case, print.
for row in 'print-scaling=stretch|Unsupported value "stretch" for option print-scaling: use auto, auto-fit, fill, fit or none' \
  'Resolution=1200dpi|Unsupported value "1200dpi" for option Resolution: use 300dpi or 600dpi'; do
  status=0
  run_filter 9 someone choices 1 "${row%%|*}" "$work/two.ras" > "$work/out.bin" 2> "$work/err.txt" || status=$?
  [ "$status" -eq 1 ] || fail "${row%%|*}: the filter ended with status $status"
  grep -qxF "ERROR: ${row#*|}" "$work/err.txt" || fail "${row%%|*}: no refusal: $(cat "$work/err.txt")"
  [ ! -s "$work/out.bin" ] || fail "${row%%|*}: a refused job sent bytes"
done
run_filter 7 someone $'report\r\n"@PJL' 3 'print-scaling=Fit resolution=300DPI' "$work/two.ras" > "$work/choices.bin" \
  2> "$work/err.txt" || fail "the table's raster choices were refused: $(cat "$work/err.txt")"
cmp -s "$work/choices.bin" "$work/out-first.bin" || fail "the raster choices changed the printer's bytes"

# No pages at all (the converter gave up before the first): nothing sent, no error of its own.
run_filter 10 someone empty 1 '' < /dev/null > "$work/out.bin" 2> "$work/err.txt" ||
  fail "the filter failed on an empty raster: $(cat "$work/err.txt")"
grep -qx 'INFO: The document has no pages; nothing was sent to the printer' "$work/err.txt" ||
  fail "no word for an empty raster: $(cat "$work/err.txt")"
[ ! -s "$work/out.bin" ] || fail "an empty raster sent bytes"

# A cancel while the raster is still coming: the scheduler stops the
# converter before it too, so the raster ends; nothing is sent, a clean end.
mkfifo "$work/slow.fifo"
env -i PATH=/usr/bin:/bin TMPDIR="$work/spool/tmp" "$filter" 11 someone slow 1 '' < "$work/slow.fifo" \
  > "$work/out.bin" 2> "$work/err.txt" &
filter_pid=$!
printer_pids+=("$filter_pid")  # ended on every way out
exec 7> "$work/slow.fifo"
head -c 5000 "$work/two.ras" >&7
sleep 0.5
kill -TERM "$filter_pid"
sleep 0.2
exec 7>&-
status=0
wait_until 10 bash -c "! kill -0 $filter_pid 2> /dev/null" || fail "the filter did not end after a cancel"
wait "$filter_pid" || status=$?
[ "$status" -eq 0 ] || fail "a cancelled job ended with status $status: $(cat "$work/err.txt")"
grep -qx 'INFO: Job cancelled before anything was sent to the printer' "$work/err.txt" ||
  fail "no word of the cancel: $(cat "$work/err.txt")"
[ ! -s "$work/out.bin" ] || fail "a job cancelled while its raster came sent bytes"

# Without its arguments: the usage, a failure.
if run_filter > /dev/null 2> "$work/err.txt"; then fail "the filter ran without arguments"; fi
grep -qx 'ERROR: Usage: tarn-raster job-id user title copies options \[file\]' "$work/err.txt" || fail "no usage line"
echo "PASSED: tarn-raster by hand: a PJL job of two pages, A4 landscape at 600, a cut raster, cut and bad page headers, gray, no pages, a cancel"
