#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Bytes and time a page of the raster step: tarn-raster against CUPS's own
# LaserJet driver (rastertohp, with the sample LaserJet PPD) on the same CUPS
# raster of a generated PDF of many pages, at 300 and 600 dots per inch.
#
#   bench/raster.sh [BUILD_DIR] [PAGES]
#
# Needs tarn-raster built, Ghostscript, cups-filters (gstoraster), the CUPS
# LaserJet driver (/usr/lib/cups/filter/rastertohp) and ppdc (cups-ppdc).
set -euo pipefail

build=${1:-build}
pages=${2:-50}
raster_filter="$(cd "$build" && pwd)/tarn-raster"
[ -x "$raster_filter" ] || { echo "no tarn-raster in $build: build it first" >&2; exit 1; }
for tool in gs ppdc /usr/lib/cups/filter/gstoraster /usr/lib/cups/filter/rastertohp; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A report of many pages: a heading, 50 lines of text, a table's rules, a
# filled box and a grey band (halftoned at 1 bit), different on every page.
{
  echo "%!PS-Adobe-3.0"
  echo "<< /PageSize [612 792] >> setpagedevice"
  for page in $(seq 1 "$pages"); do
    echo "/Helvetica-Bold findfont 20 scalefont setfont 54 730 moveto (Quarterly report, page $page) show"
    echo "/Times-Roman findfont 10 scalefont setfont"
    for line in $(seq 1 50); do
      echo "54 $((700 - line * 12)) moveto (Row $line: $((page * line * 37 % 100000)) units at $((line * 13 % 97)).50, the quick brown fox jumps over the lazy dog) show"
    done
    echo "0.5 setlinewidth 54 60 moveto 558 60 lineto stroke 54 40 moveto 558 40 lineto stroke"
    echo "$((54 + page % 10 * 40)) 80 60 40 rectfill 0.8 setgray 300 80 200 40 rectfill 0 setgray showpage"
  done
} > "$work/report.ps"
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="$work/report.pdf" "$work/report.ps"
ppdc -d "$work" /usr/share/cups/drv/sample.drv > /dev/null 2>&1
[ -s "$work/laserjet.ppd" ] || { echo "ppdc made no laserjet.ppd" >&2; exit 1; }

# Runs a filter three times on the raster; prints the best wall time in
# microseconds and keeps the output.
best_time() {  # filter, raster, output
  local best=0 start end elapsed
  for _ in 1 2 3; do
    start=$(date +%s%N)
    PPD=$work/laserjet.ppd "$1" 1 bench report 1 "" "$2" > "$3" 2> /dev/null
    end=$(date +%s%N)
    elapsed=$(((end - start) / 1000))
    if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  echo "$best"
}

echo "document: $pages Letter pages of text, rules and boxes; the raster made by gstoraster with the LaserJet PPD"
printf '%-6s %-12s %14s %14s %12s\n' "dpi" "filter" "bytes a page" "ms a page" "total MB"
for resolution in 300 600; do
  PPD=$work/laserjet.ppd /usr/lib/cups/filter/gstoraster 1 bench report 1 "Resolution=${resolution}dpi" \
    "$work/report.pdf" > "$work/report-$resolution.ras" 2> /dev/null
  for filter in tarn-raster rastertohp; do
    program=$raster_filter
    [ "$filter" = rastertohp ] && program=/usr/lib/cups/filter/rastertohp
    micro=$(best_time "$program" "$work/report-$resolution.ras" "$work/out")
    bytes=$(stat -c %s "$work/out")
    perl -e 'my ($dpi, $filter, $bytes, $micro, $pages) = @ARGV;
             printf "%-6s %-12s %14.0f %14.2f %12.2f\n", $dpi, $filter, $bytes / $pages, $micro / 1e3 / $pages,
                    $bytes / 1048576' "$resolution" "$filter" "$bytes" "$micro" "$pages"
  done
done
