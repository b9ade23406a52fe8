#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# PDF, PostScript and pictures through a tarn queue on a real CUPS scheduler
# that has the system's converters, to loopback printers.
#   raster_queue_test.sh CASE BUILD_DIR
# CASE: documents, paper, corrupt, cancel, text.
# The sheets tarn-view draws of what each printer received are compared with
# the document drawn by Ghostscript at the same resolution.
set -euo pipefail
case_name=$1
build_dir=$(cd "$2" && pwd)
. "$(dirname "$0")/cups_server.sh"

command -v gs > /dev/null || skip "Ghostscript is not installed (Debian package ghostscript)"
[ -x /usr/lib/cups/filter/pdftopdf ] && [ -x /usr/lib/cups/filter/gstoraster ] ||
  skip "the CUPS converters are not installed (Debian package cups-filters)"
compare=$build_dir/cups/tests/tarn_test_sheet_compare
view=$build_dir/tarn-view

# make_postscript FILE WIDTH HEIGHT PAGES LABEL: a document of its own, in
# points: text in two faces, rules, a frame and filled boxes, all inside the
# printable area (a quarter inch in from the left and right edges).
make_postscript() {
  local file=$1 width=$2 height=$3 pages=$4 label=$5 page line
  {
    echo "%!PS-Adobe-3.0"
    echo "%%BoundingBox: 0 0 $width $height"
    echo "%%Pages: $pages"
    echo "%%EndComments"
    echo "<< /PageSize [$width $height] >> setpagedevice"
    for page in $(seq 1 "$pages"); do
      echo "%%Page: $page $page"
      echo "1.5 setlinewidth 40 40 $((width - 80)) $((height - 80)) rectstroke"
      echo "/Helvetica-Bold findfont 28 scalefont setfont 60 $((height - 90)) moveto ($label, page $page) show"
      echo "/Times-Roman findfont 11 scalefont setfont"
      for line in $(seq 1 40); do
        echo "60 $((height - 130 - line * 14)) moveto (Line $line of page $page: the quick brown fox jumps over the lazy dog 0123456789) show"
      done
      echo "$((60 + page * 20)) 80 120 60 rectfill"
      echo "0.5 setlinewidth 60 160 moveto $((width - 60)) 160 lineto stroke"
      echo "showpage"
    done
    echo "%%EOF"
  } > "$file"
}

# make_picture FILE DEVICE: a picture of black and white shapes, 900 by 600
# dots at 150 per inch, drawn by Ghostscript.
make_picture() {
  printf '%%!PS\n<< /PageSize [432 288] >> setpagedevice\n6 setlinewidth 20 20 392 248 rectstroke\n' > "$work/picture.ps"
  printf '60 60 120 120 rectfill 300 150 70 0 360 arc fill\n/Helvetica-Bold findfont 40 scalefont setfont 200 60 moveto (PNG) show showpage\n' \
    >> "$work/picture.ps"
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE="$2" -r150 -sOutputFile="$1" "$work/picture.ps" ||
    fail "Ghostscript did not make $1"
}

to_pdf() {
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="$2" "$1" || fail "Ghostscript did not make $2"
}

# paper_dots PAPER RESOLUTION: the sheet's size in dots, as tarn-view draws it.
paper_dots() {
  local scale=$(($2 / 300))
  case $1 in
    letter) echo "$((2550 * scale))x$((3300 * scale))" ;;
    a4) echo "$((2480 * scale))x$((3507 * scale))" ;;
  esac
}

# reference DOCUMENT RESOLUTION PAPER PREFIX [GS_ARGS...]: the document drawn
# by Ghostscript on a sheet of the paper, one PBM for each page.
reference() {
  local document=$1 resolution=$2 paper=$3 prefix=$4
  shift 4
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r"$resolution" -g"$(paper_dots "$paper" "$resolution")" \
    -dFIXEDMEDIA -sOutputFile="$prefix-%d.pbm" "$@" "$document" || fail "Ghostscript did not draw $document"
}

# check_sheets PRINTER NUMBER REFERENCE RESOLUTION PAGES [PERCENT]: the job's
# sheets drawn by tarn-view agree with the reference pages (REFERENCE-N.pbm,
# or the pages of REFERENCE.ras), as many as the document has, to one dot in
# a hundred (or PERCENT).
check_sheets() {
  local capture=$work/printers/$1/job-$2.bin sheets=$work/sheets-$1-$2 page
  [ -s "$capture" ] || fail "$3: printer $1 has no job $2"
  "$view" -r "$4" -o "$sheets-%d.png" "$capture" 2> "$sheets.view" || fail "$3: tarn-view failed: $(cat "$sheets.view")"
  [ "$(grep -c '^tarn-view: sheet [0-9]*: ' "$sheets.view")" -eq "$5" ] ||
    fail "$3: $5 pages, but tarn-view drew: $(cat "$sheets.view")"
  grep -v '^tarn-view: sheet [0-9]*: ' "$sheets.view" && fail "$3: tarn-view complained"
  local reference
  for page in $(seq 1 "$5"); do
    reference=("$3-$page.pbm")
    case $3 in *.ras) reference=("$3" "$page") ;; esac
    "$compare" -t "${6:-1}" "${reference[@]}" "$sheets-$page.png" > "$work/compare.out" ||
      fail "$3 page $page differs from the document: $(cat "$work/compare.out")"
    echo "${3##*/} page $page: $(cat "$work/compare.out")"
  done
}

# pjl_paper PRINTER NUMBER: the paper the job's PJL names.
pjl_paper() { grep -ao '@PJL SET PAPER=[A-Z0-9]*' "$work/printers/$1/job-$2.bin" | head -n 1 | cut -d= -f2; }

case_documents() {
  start_server "$build_dir" converters
  add_queue q1
  local files=$work/files
  make_postscript "$files/one.ps" 612 792 1 "One page"
  make_postscript "$files/two.ps" 612 792 2 "Two pages"
  make_postscript "$files/three.ps" 612 792 3 "PostScript"
  to_pdf "$files/one.ps" "$files/one.pdf"
  to_pdf "$files/two.ps" "$files/two.pdf"
  make_picture "$files/picture.png" pngmono
  make_picture "$files/picture.jpg" jpeggray
  chmod 644 "$files"/*
  submit q1 -t one-page "$files/one.pdf" > /dev/null
  submit q1 -t two-pages "$files/two.pdf" > /dev/null
  submit q1 -t postscript "$files/three.ps" > /dev/null
  submit q1 -t png "$files/picture.png" > /dev/null
  submit q1 -t jpeg "$files/picture.jpg" > /dev/null
  submit q1 -t two-pages-600 -o Resolution=600dpi "$files/two.pdf" > /dev/null
  wait_for_jobs 180
  [ "$(received q1 | wc -l)" -eq 6 ] || fail "the printer got $(received q1 | wc -l) jobs, not 6"
  local id
  for id in 1 2 3 4 5 6; do [ "$(job_state "$id")" = completed ] || fail "job $id is $(job_state "$id")"; done

  # The pictures as the scheduler's picture converter lays them on the page
  # with the queue's PPD: its raster is their reference.
  local picture
  for picture in png jpg; do
    PPD=$build_dir/tarn.ppd /usr/lib/cups/filter/imagetoraster 1 user picture 1 "" "$files/picture.$picture" \
      > "$work/picture-$picture.ras" 2> /dev/null || fail "imagetoraster failed on the $picture picture"
  done
  reference "$files/one.pdf" 300 letter "$work/one"
  reference "$files/two.pdf" 300 letter "$work/two"
  reference "$files/three.ps" 300 letter "$work/three"
  reference "$files/two.pdf" 600 letter "$work/two-600"
  check_sheets q1 001 "$work/one" 300 1
  check_sheets q1 002 "$work/two" 300 2
  check_sheets q1 003 "$work/three" 300 3
  check_sheets q1 004 "$work/picture-png.ras" 300 1
  check_sheets q1 005 "$work/picture-jpg.ras" 300 1
  check_sheets q1 006 "$work/two-600" 600 2
  # The page log has the pages of each job.
  grep -q ' total 2 .* two-pages ' "$work/log/page_log" || fail "the page log does not count 2 pages: $(cat "$work/log/page_log")"
  echo "PASSED: PDF of one and two pages, PostScript, PNG and JPEG, at 300 and 600 dots per inch, as drawn by Ghostscript"
}

case_paper() {
  start_server "$build_dir" converters
  add_queue q1
  local files=$work/files
  make_postscript "$files/a4.ps" 595 842 2 "A4 paper"
  make_postscript "$files/wide.ps" 792 612 1 "Landscape"
  make_postscript "$files/letter.ps" 612 792 1 "Turned"
  to_pdf "$files/a4.ps" "$files/a4.pdf"
  to_pdf "$files/wide.ps" "$files/wide.pdf"
  to_pdf "$files/letter.ps" "$files/letter.pdf"
  chmod 644 "$files"/*
  submit q1 -t a4 -o media=A4 "$files/a4.pdf" > /dev/null
  submit q1 -t wide "$files/wide.pdf" > /dev/null
  submit q1 -t turned -o landscape "$files/letter.pdf" > /dev/null
  wait_for_jobs 120
  [ "$(received q1 | wc -l)" -eq 3 ] || fail "the printer got $(received q1 | wc -l) jobs, not 3"

  # A4: the PJL job and the page name A4, and the sheets are the document's.
  [ "$(pjl_paper q1 001)" = A4 ] || fail "the A4 job's PJL names $(pjl_paper q1 001)"
  [ "$(grep -ao $'\033&l1x26a0o0E' "$work/printers/q1/job-001.bin" | wc -l)" -eq 2 ] ||
    fail "the A4 job's pages are not set up as A4 portrait"
  reference "$files/a4.pdf" 300 a4 "$work/a4"
  check_sheets q1 001 "$work/a4" 300 2
  # A landscape page is turned onto the portrait Letter paper by the
  # scheduler, and comes out whole on Letter; so does a portrait page
  # printed with -o landscape.
  local number
  for number in 002 003; do
    [ "$(pjl_paper q1 $number)" = LETTER ] || fail "job $number's PJL names $(pjl_paper q1 $number)"
    [ "$(grep -ao $'\033&l1x2a0o0E' "$work/printers/q1/job-$number.bin" | wc -l)" -eq 1 ] ||
      fail "job $number's page is not set up as Letter"
  done
  # The landscape page as the scheduler's PDF converter turns and fits it
  # onto the queue's paper, drawn.
  PPD=$build_dir/tarn.ppd /usr/lib/cups/filter/pdftopdf 1 user wide 1 "" "$files/wide.pdf" > "$work/wide-placed.pdf" \
    2> /dev/null || fail "pdftopdf failed on the landscape page"
  reference "$work/wide-placed.pdf" 300 letter "$work/wide"
  # Small text turned a quarter turn is drawn a dot apart here and there by
  # the two Ghostscript devices; the page itself lies in the same place.
  check_sheets q1 002 "$work/wide" 300 1 3
  echo "PASSED: A4 on A4, landscape pages on Letter"
}

case_corrupt() {
  start_server "$build_dir" converters
  add_queue q1
  local files=$work/files
  make_postscript "$files/two.ps" 612 792 2 "Two pages"
  to_pdf "$files/two.ps" "$files/two.pdf"
  # A PDF cut short: its cross-reference table and trailer are gone.
  head -c "$(($(stat -c %s "$files/two.pdf") / 2))" "$files/two.pdf" > "$files/cut.pdf"
  printf '%%PDF-1.4\n%%\342\343\317\323\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0' \
    > "$files/broken.pdf"
  chmod 644 "$files"/*
  local cut broken
  cut=$(submit q1 -t cut "$files/cut.pdf")
  broken=$(submit q1 -t broken "$files/broken.pdf")
  wait_for_jobs 120
  submit q1 -t after "$files/two.pdf" > /dev/null
  wait_for_jobs 120
  local id
  for id in "$cut" "$broken"; do
    case $(job_state "$id") in
      processing-stopped | aborted) ;;
      *) fail "job $id is $(job_state "$id"), not stopped or aborted" ;;
    esac
    # The job's error is the converter's own; the raster filter adds none.
    grep '^E ' "$work/log/error_log" | grep -F "[Job $id] " | grep -qv 'Job stopped due to filter errors' ||
      fail "job $id ended without the converter's message"
    ! grep '^E ' "$work/log/error_log" | grep -F "[Job $id] " | grep -q 'page raster' ||
      fail "job $id has a message of the raster filter's"
  done
  lpstat -h "$sock" -p q1 | grep -q 'enabled' || fail "the queue was stopped: $(lpstat -h "$sock" -p q1)"
  # Nothing of the broken documents reached the printer; the next job printed.
  [ "$(received q1 | wc -l)" -eq 1 ] || fail "the printer got $(received q1 | wc -l) jobs, not 1"
  grep -aq '@PJL JOB NAME="after"' "$work/printers/q1/job-001.bin" || fail "the job after is not the one printed"
  reference "$files/two.pdf" 300 letter "$work/two"
  check_sheets q1 001 "$work/two" 300 2
  echo "PASSED: broken PDFs printed nothing, the queue stayed enabled, the next job printed"
}

case_cancel() {
  start_server "$build_dir" converters
  add_queue q1 --stall-after 65536
  local files=$work/files
  # Far more than the pipes and socket buffers between the filter and the printer hold.
  make_postscript "$files/long.ps" 612 792 40 "Long job"
  to_pdf "$files/long.ps" "$files/long.pdf"
  chmod 644 "$files"/*
  touch "$work/printers/q1/stall"
  local id
  id=$(submit q1 -t long -o Resolution=600dpi "$files/long.pdf")
  cancel_while_stalled q1 "$id"
  # The same document again, whole: what the cancelled job began to send.
  submit q1 -t long -o Resolution=600dpi "$files/long.pdf" > /dev/null
  wait_for_jobs 120
  [ "$(job_state "$id")" = canceled ] || fail "job $id is $(job_state "$id"), not canceled"
  local capture=$work/printers/q1/job-001.bin whole=$work/printers/q1/job-002.bin
  printf '\033E\033%%-12345X@PJL EOJ NAME="long"\r\n\033%%-12345X' > "$work/cancel-end.bin"
  local size end
  size=$(stat -c %s "$capture")
  end=$(stat -c %s "$work/cancel-end.bin")
  [ "$size" -lt "$(stat -c %s "$whole")" ] || fail "the cancelled job was printed whole ($size bytes)"
  cmp -s -n $((size - end)) "$capture" "$whole" ||
    fail "the cancelled job is not a beginning of the job's stream: $(cmp "$capture" "$whole" | head -n 1)"
  tail -c "$end" "$capture" | cmp -s - "$work/cancel-end.bin" || fail "the cancelled job does not end with ESC E and the PJL end"
  # Cut outside a raster row: what came before the reset reads to its end.
  "$view" -o "$work/cut-%d.png" "$capture" 2> "$work/cut.view" || fail "tarn-view failed on the cancelled job"
  grep -v '^tarn-view: sheet [0-9]*: ' "$work/cut.view" && fail "the cancelled job was cut inside a command"
  "$view" -r 75 -o "$work/whole-%d.png" "$whole" 2> "$work/whole.view" || fail "tarn-view failed on the whole job"
  [ "$(grep -c '^tarn-view: sheet [0-9]*: ' "$work/whole.view")" -eq 40 ] || fail "the whole job is not 40 sheets"
  echo "PASSED: a raster job cancelled after $size of $(stat -c %s "$whole") bytes ended with a reset; the next job printed whole"
}

case_text() {
  # With the converters present, text, raw and untyped jobs still take
  # tarn-cups, byte for byte.
  start_server "$build_dir" converters
  add_queue q1
  make_texts
  local cp866=$work/files/russian-cp866.txt utf8=$work/files/russian-utf8.txt
  submit q1 -t text "$utf8" > /dev/null
  submit q1 -t raw -o raw "$cp866" > /dev/null
  submit_as_format q1 application/octet-stream untyped "$cp866" > /dev/null
  wait_for_jobs 60
  local number title
  for number in 1 2 3; do
    title=$(echo "text raw untyped" | cut -d' ' -f"$number")
    expected_stream "$work/expected.bin" CP866 1 LETTER "$title" "$cp866" -fA -op -b60
    same_bytes "$work/expected.bin" "$work/printers/q1/job-00$number.bin" "$title: not tarn's stream in PJL"
  done
  echo "PASSED: text, raw and untyped jobs printed by tarn, byte for byte"
}

"case_$case_name"
