#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Jobs through a real CUPS scheduler and tarn queues to loopback printers.
#   queue_test.sh CASE BUILD_DIR
# CASE: exact, refused, concurrent, class, cancel, binary, text, fulltmp.
set -euo pipefail
case_name=$1
build_dir=$(cd "$2" && pwd)
# The full temporary directory is a tmpfs in a mount namespace of the case's
# own.
if [ "$case_name" = fulltmp ]; then
  # shellcheck source=../../tests/support/own_mounts.sh
  . "$(dirname "$0")/../../tests/support/own_mounts.sh"
  in_own_mount_namespace "$0" "$@"
fi
. "$(dirname "$0")/cups_server.sh"

# The stream the queue sends for a file: tarn's own stream for the same text
# in code page 866 and the same arguments, wrapped in PJL.
# check_job PRINTER CAPTURE_NUMBER TITLE COPIES PAPER FILE TARN_ARGS...
check_job() {
  local printer=$1 number=$2 title=$3 copies=$4 paper=$5 file=$6; shift 6
  local capture=$work/printers/$printer/job-$number.bin
  [ -f "$capture" ] || fail "$title: printer $printer has no job $number"
  expected_stream "$work/expected.bin" CP866 "$copies" "$paper" "$title" "$file" "$@"
  same_bytes "$work/expected.bin" "$capture" "$title: the printer did not get tarn's stream in PJL ($*)"
}

case_exact() {
  start_server "$build_dir"
  add_queue q1
  make_texts
  local utf8=$work/files/russian-utf8.txt cp866=$work/files/russian-cp866.txt
  # title | lp options | file | copies | paper | tarn arguments
  local rows=(
    "utf8-defaults||$utf8|1|LETTER|-fA -op -b60"
    "cp866-defaults||$cp866|1|LETTER|-fA -op -b60"
    "a4|-o PageSize=A4|$utf8|1|A4|-fA -op -b64"
    "media-a4|-o media=A4|$cp866|1|A4|-fA -op -b64"
    "font-b|-o TarnFont=B|$utf8|1|LETTER|-fB -op -b60"
    "font-c|-o TarnFont=C|$cp866|1|LETTER|-fC -op -b60"
    "font-d|-o TarnFont=D|$utf8|1|LETTER|-fD -op -b60"
    "charset-utf8|-o TarnCharset=UTF-8|$utf8|1|LETTER|-fA -op -b60"
    "charset-cp866|-o TarnCharset=CP866|$cp866|1|LETTER|-fA -op -b60"
    "page-numbers|-o TarnPageNumbers=True|$utf8|1|LETTER|-fA -op -b58 -n1"
    "landscape|-o landscape|$utf8|1|LETTER|-fA -ol -b45"
    "orientation-4|-o orientation-requested=4|$cp866|1|LETTER|-fA -ol -b45"
    "two-up|-o number-up=2|$utf8|1|LETTER|-fA -ol -m2 -p1 -l0 -p2 -l53 -b45"
    "two-up-c|-o number-up=2 -o TarnFont=C|$utf8|1|LETTER|-fC -ol -m2 -p1 -l0 -p2 -l63 -b45"
    "two-up-a4-d|-o number-up=2 -o PageSize=A4 -o TarnFont=D|$cp866|1|A4|-fD -ol -m2 -p1 -l0 -p2 -l94 -b43"
    "two-up-numbered|-o number-up=2 -o TarnPageNumbers=True|$utf8|1|LETTER|-fA -ol -m2 -p1 -l0 -p2 -l53 -b43 -n1"
    "two-up-30-lines|-o number-up=2 -o tarn-lines-per-page=30|$utf8|1|LETTER|-fA -ol -m2 -p1 -l0 -p2 -l53 -b30"
    "lines-20|-o tarn-lines-per-page=20|$utf8|1|LETTER|-fA -op -b20"
    "spacing-1.5|-o tarn-line-spacing=1.5|$cp866|1|LETTER|-fA -op -b40 -i1.5"
    "first-page-5|-o tarn-first-page=5|$utf8|1|LETTER|-fA -op -b58 -n5"
    "copies-3|-n 3|$utf8|3|LETTER|-fA -op -b60"
    "cpi-12|-o cpi=12|$utf8|1|LETTER|-fC -op -b60"
    "cpi-17-a4|-o cpi=17 -o media=A4|$cp866|1|A4|-fD -op -b64"
    "cpi-with-font|-o cpi=17 -o TarnFont=B|$utf8|1|LETTER|-fB -op -b60"
    "lpi-8|-o lpi=8|$utf8|1|LETTER|-fA -op -b78 -i0.76"
    "lpi-8-landscape-c|-o lpi=8 -o landscape -o TarnFont=C|$cp866|1|LETTER|-fC -ol -b59 -i0.864"
    "columns-2|-o columns=2|$utf8|1|LETTER|-fA -ol -m2 -p1 -l0 -p2 -l53 -b45"
    "columns-2-lpi-8-numbered|-o columns=2 -o lpi=8 -o TarnPageNumbers=True|$utf8|1|LETTER|-fA -ol -m2 -p1 -l0 -p2 -l53 -b57 -i0.76 -n1"
    "copies-2-a4-two-up|-n 2 -o PageSize=A4 -o number-up=2|$cp866|2|A4|-fA -ol -m2 -p1 -l0 -p2 -l56 -b43"
  )
  local row title options file copies paper arguments
  for row in "${rows[@]}"; do
    IFS='|' read -r title options file copies paper arguments <<< "$row"
    # shellcheck disable=SC2086
    submit q1 -t "$title" $options "$file" > /dev/null
  done
  wait_for_jobs 120
  local number=0
  for row in "${rows[@]}"; do
    IFS='|' read -r title options file copies paper arguments <<< "$row"
    number=$((number + 1))
    # shellcheck disable=SC2086
    check_job q1 "$(printf %03d $number)" "$title" "$copies" "$paper" "$cp866" $arguments
  done
  [ "$(received q1 | wc -l)" -eq ${#rows[@]} ] || fail "the printer got more jobs than were sent"
  # The page log counts sheets, copies included: tarn's sheets, 3 copies.
  expected_stream "$work/expected.bin" CP866 3 LETTER copies-3 "$cp866" -fA -op -b60
  local sheets
  sheets=$(grep -o 'Printing page #' "$work/expected.console" | wc -l)
  grep -q " total $((3 * sheets)) .* copies-3 " "$work/log/page_log" ||
    fail "the page log does not count $sheets sheets 3 times: $(grep copies-3 "$work/log/page_log")"

  # The queue's own defaults, set by the administrator in its PPD, hold for
  # a job that names none.
  add_queue q2
  lpadmin -h "$sock" -p q2 -o TarnFont=C -o PageSize=A4 -o TarnPageNumbers=True -o TarnCharset=UTF-8
  submit q2 -t "queue-defaults" "$utf8" > /dev/null
  # The charset= of the document's format wins over the queue's character set.
  submit_as_format q2 'text/plain;charset=ibm866' "format-charset" "$cp866" > /dev/null
  wait_for_jobs 60
  check_job q2 001 "queue-defaults" 1 A4 "$cp866" -fC -op -b62 -n1
  check_job q2 002 "format-charset" 1 A4 "$cp866" -fC -op -b62 -n1
  echo "PASSED: ${#rows[@]} table rows, the queue's defaults and the format's charset, byte for byte"
}

case_refused() {
  start_server "$build_dir"
  add_queue q1
  make_texts
  local cp866=$work/files/russian-cp866.txt
  # option | what the message says
  local rows=(
    'TarnFont=Z|Unsupported value \"Z\" for option TarnFont: use A, B, C or D'
    'TarnCharset=KOI8-R|Unsupported value \"KOI8-R\" for option TarnCharset: use Auto, UTF-8 or CP866'
    'TarnPageNumbers=Maybe|Unsupported value \"Maybe\" for option TarnPageNumbers: use False or True'
    'tarn-lines-per-page=0|Unsupported value \"0\" for option tarn-lines-per-page: use a whole number from 1 to 200'
    'tarn-lines-per-page=201|Unsupported value \"201\" for option tarn-lines-per-page'
    'tarn-line-spacing=-1|Unsupported value \"-1\" for option tarn-line-spacing'
    'tarn-line-spacing=1e3|Unsupported value \"1e3\" for option tarn-line-spacing'
    'tarn-first-page=40000|Unsupported value \"40000\" for option tarn-first-page'
    'number-up=4|Unsupported value \"4\" for option number-up'
    'cpi=11|Unsupported value \"11\" for option cpi: use 10, 12 or 17'
    'lpi=7|Unsupported value \"7\" for option lpi: use 6 or 8'
    'columns=3|Unsupported value \"3\" for option columns: use 1 or 2'
    "tarn-lines-per-page='\$(touch $work/pwned)'|Unsupported value \\\"\$(touch /tmp/tarn-cups-test."
    "tarn-line-spacing='1;touch $work/pwned'|for option tarn-line-spacing"
    "tarn-first-page='1 -fD'|Unsupported value \\\"1 -fD\\\" for option tarn-first-page"
    "TarnFont='A\"@PJL SET COPIES=99'|for option TarnFont"
  )
  local row option message id ids=()
  for row in "${rows[@]}"; do
    IFS='|' read -r option message <<< "$row"
    ids+=("$(submit q1 -t refused -o "$option" "$cp866")")
  done
  # The queue goes on: a job whose title tries PJL, quotes and shell text
  # prints, with the title cleaned. (The scheduler itself refuses control
  # bytes in a job name; the filter's own cleaning of them is a unit test.)
  local title='evil" @PJL SET COPIES=99 %-12345X $(touch '"$work/pwned"') `id` Отчёт'
  submit q1 -t "$title" "$cp866" > /dev/null
  wait_for_jobs 60
  local index=0
  for row in "${rows[@]}"; do
    IFS='|' read -r option message <<< "$row"
    id=${ids[$index]}
    index=$((index + 1))
    [ "$(job_state "$id")" = processing-stopped ] || fail "$option: job $id is $(job_state "$id"), not stopped"
    grep '^E ' "$work/log/error_log" | grep -F "[Job $id] " | grep -qF "$message" ||
      fail "$option: no error message \"$message\" for job $id"
  done
  [ "$(received q1 | wc -l)" -eq 1 ] || fail "a refused job reached the printer: $(received q1)"
  [ ! -e "$work/pwned" ] || fail "a shell ran text from a job"
  # The name is cut at 80 characters, just before the Cyrillic word.
  check_job q1 001 'evil @PJL SET COPIES=99 %-12345X $(touch '"$work"'/pwned) `id` ' 1 LETTER "$cp866" -fA -op -b60
  echo "PASSED: ${#rows[@]} refused options and a hostile title"
}

# The scheduler's TempDir, where the filter holds the printer stream before
# it sends a byte, full: a tmpfs of 64 KB filled to the last block. The job
# stops with a message that names the full place, and nothing reaches the
# printer; the next job, once there is room again, prints.
case_fulltmp() {
  start_server "$build_dir"
  add_queue q1
  make_texts
  local cp866=$work/files/russian-cp866.txt
  full_tmp=$work/spool/tmp
  mount -t tmpfs -o size=64k,mode=1777 tarn-test-full "$full_tmp" || skip "cannot mount a tmpfs here"
  unmount_tmp() { umount "$full_tmp" 2> /dev/null || umount -l "$full_tmp" 2> /dev/null || true; }
  on_cleanup unmount_tmp
  dd if=/dev/zero of="$full_tmp/filler" bs=4k 2> /dev/null || true
  [ "$(df --output=avail -k "$full_tmp" | tail -n 1 | tr -d ' ')" -eq 0 ] || fail "the tmpfs still has room"
  local id
  id=$(submit q1 -t full "$cp866")
  wait_for_jobs 60
  [ "$(job_state "$id")" = processing-stopped ] || fail "job $id is $(job_state "$id"), not stopped"
  local message="Cannot keep the printer stream in $full_tmp: No space left on device"
  grep '^E ' "$work/log/error_log" | grep -F "[Job $id] " | sed 's/^E \[[^]]*\] \[Job [0-9]*\] //' |
    grep -qxF "$message" ||
    fail "no message \"$message\" for job $id: $(grep -F "[Job $id]" "$work/log/error_log" | grep '^E ')"
  [ -z "$(received q1)" ] || fail "a job that could not be held reached the printer: $(received q1)"
  rm -f "$full_tmp/filler"
  cancel -h "$sock" -a q1 2> /dev/null || true
  cupsenable -h "$sock" q1
  submit q1 -t after "$cp866" > /dev/null
  wait_for_jobs 60
  check_job q1 001 after 1 LETTER "$cp866" -fA -op -b60
  echo "PASSED: a full TMPDIR stops the job with its message and sends nothing"
}

# make_numbered_text FILE LABEL: a text of its own for each job, two pages long.
make_numbered_text() {
  local i
  for i in $(seq 1 75); do echo "$2 line $i: Задание $2, строка $i."; done | iconv -f UTF-8 -t CP866 | sed 's/$/\r/' > "$1"
  chmod 644 "$1"
}

case_concurrent() {
  start_server "$build_dir"
  add_queue q1
  local client job
  for client in 1 2 3 4; do
    for job in 1 2 3 4 5; do make_numbered_text "$work/files/c$client-j$job.txt" "c$client-j$job"; done
  done
  local pids=()
  for client in 1 2 3 4; do
    (
      for job in 1 2 3 4 5; do
        echo "$(submit q1 -t "c$client-j$job" "$work/files/c$client-j$job.txt") c$client-j$job"
      done > "$work/ids-$client"
    ) &
    pids+=($!)
  done
  for client in "${pids[@]}"; do wait "$client" || fail "a client failed"; done
  wait_for_jobs 120
  [ "$(received q1 | wc -l)" -eq 20 ] || fail "the printer got $(received q1 | wc -l) jobs, not 20"
  # Jobs whose documents are still coming in wait behind jobs that are
  # complete, so the queue's order is the order the scheduler started them
  # in. The printer got them in that order, each whole and alone.
  grep -o '\[Job [0-9]*\] Started backend' "$work/log/error_log" | tr -dc '0-9\n' > "$work/started"
  [ "$(sort -u "$work/started" | wc -l)" -eq 20 ] || fail "the scheduler did not start 20 jobs"
  local number=0 id label
  while read -r id; do
    number=$((number + 1))
    label=$(awk -v id="$id" '$1 == id {print $2}' "$work"/ids-*)
    check_job q1 "$(printf %03d $number)" "$label" 1 LETTER "$work/files/$label.txt" -fA -op -b60
    echo "$label" >> "$work/printed"
  done < "$work/started"
  # And each client's jobs in the order it sent them.
  for client in 1 2 3 4; do
    [ "$(grep "^c$client-" "$work/printed" | tr '\n' ' ')" = "c$client-j1 c$client-j2 c$client-j3 c$client-j4 c$client-j5 " ] ||
      fail "client $client's jobs printed out of order: $(grep "^c$client-" "$work/printed" | tr '\n' ' ')"
  done
  echo "PASSED: 20 jobs from 4 clients, whole, in queue order, each client's in its own order"
}

case_class() {
  start_server "$build_dir"
  local printer
  for printer in q1 q2 q3; do
    # Each printer holds its connection a while after a job, as a printer
    # busy printing it would: the class sends the next job to another.
    add_queue "$printer" --linger 300
    lpadmin -h "$sock" -p "$printer" -c office
  done
  cupsenable -h "$sock" office
  cupsaccept -h "$sock" office
  local job
  for job in $(seq 1 30); do
    make_numbered_text "$work/files/office-$job.txt" "office-$job"
    submit office -t "office-$job" "$work/files/office-$job.txt" > /dev/null
  done
  wait_for_jobs 180
  for job in $(seq 1 30); do
    expected_stream "$work/files/expected-$job.bin" CP866 1 LETTER "office-$job" "$work/files/office-$job.txt" -fA -op -b60
  done
  local capture count matched
  for printer in q1 q2 q3; do
    count=$(received "$printer" | wc -l)
    [ "$count" -ge 1 ] || fail "printer $printer got no job of the class"
    echo "printer $printer printed $count jobs"
  done
  [ "$(cat "$work"/printers/q*/job-*.bin | wc -c)" -gt 0 ] || fail "nothing printed"
  [ "$(ls "$work"/printers/q*/job-*.bin | wc -l)" -eq 30 ] || fail "the printers got $(ls "$work"/printers/q*/job-*.bin | wc -l) jobs, not 30"
  # Each job arrived whole on exactly one printer.
  for job in $(seq 1 30); do
    matched=0
    for capture in "$work"/printers/q*/job-*.bin; do
      cmp -s "$work/files/expected-$job.bin" "$capture" && matched=$((matched + 1))
    done
    [ "$matched" -eq 1 ] || fail "job office-$job arrived whole $matched times"
  done
  echo "PASSED: a class of three queues shared 30 jobs, each whole once"
}

case_cancel() {
  start_server "$build_dir"
  add_queue q1 --stall-after 65536
  make_texts
  # A job far larger than the pipes and socket buffers between the filter and the printer.
  local big=$work/files/big.txt
  for _ in $(seq 1 1600); do cat "$work/files/russian-cp866.txt"; done > "$big"
  chmod 644 "$big"
  touch "$work/printers/q1/stall"
  local id
  id=$(submit q1 -t big "$big")
  cancel_while_stalled q1 "$id"
  submit q1 -t after "$work/files/russian-cp866.txt" > /dev/null
  wait_for_jobs 60
  [ "$(job_state "$id")" = canceled ] || fail "job $id is $(job_state "$id"), not canceled"

  # What the printer got: the PJL start, a part of tarn's stream, then a reset and the PJL end.
  local capture=$work/printers/q1/job-001.bin
  expected_stream "$work/expected-big.bin" CP866 1 LETTER big "$big" -fA -op -b60
  local start end
  start=$(printf '\033%%-12345X@PJL JOB NAME="big"\r\n@PJL SET PAPER=LETTER\r\n@PJL ENTER LANGUAGE=PCL\r\n' | wc -c)
  printf '\033E\033%%-12345X@PJL EOJ NAME="big"\r\n\033%%-12345X' > "$work/cancel-end.bin"
  end=$(wc -c < "$work/cancel-end.bin")
  local size full
  size=$(wc -c < "$capture")
  full=$(wc -c < "$work/expected-big.bin")
  [ "$size" -lt "$full" ] || fail "the cancelled job was printed whole ($size bytes)"
  cmp -s -n $((size - end)) "$capture" "$work/expected-big.bin" ||
    fail "the cancelled job is not a beginning of the job's stream: $(cmp "$capture" "$work/expected-big.bin" | head -n 1)"
  tail -c "$end" "$capture" | cmp -s - "$work/cancel-end.bin" || fail "the cancelled job does not end with ESC E and the PJL end"
  [ "$size" -gt $((start + end)) ] || fail "the cancelled job sent nothing of its stream"
  check_job q1 002 after 1 LETTER "$work/files/russian-cp866.txt" -fA -op -b60
  echo "PASSED: cancelled after $((size - start - end)) of $((full - start)) bytes, ended with a reset; the next job printed"
}

# check_as_text PRINTER NUMBER TITLE FILE: the job printed by the reader's rules
# with the queue's settings: the character set decided on the file (Auto),
# the escape bytes dropped, LF line ends, long lines wrapped, pages of 60 lines.
check_as_text() {
  local capture=$work/printers/$1/job-$2.bin
  env -i TARN_PRINTER="$work/expected.pcl" TARN_ESCAPES=drop TARN_CHARSET=auto TARN_LINE_ENDS=any TARN_WRAP=on \
    TARN_PAPER=letter NO_COLOR=1 "$work/lib/tarn/tarn" -fA -op -b60 "$4" > /dev/null 2>&1
  {
    printf '\033%%-12345X@PJL JOB NAME="%s"\r\n@PJL SET PAPER=LETTER\r\n@PJL ENTER LANGUAGE=PCL\r\n' "$3"
    cat "$work/expected.pcl"
    printf '\033%%-12345X@PJL EOJ NAME="%s"\r\n\033%%-12345X' "$3"
  } > "$work/expected.bin"
  same_bytes "$work/expected.bin" "$capture" "$3: not printed as text"
  # The only language switches are the queue's own: the start, the end and the last UEL.
  [ "$(grep -aoF $'\033%-12345X' "$capture" | wc -l)" -eq 3 ] || fail "$3: the job switched the printer's language"
}

case_binary() {
  start_server "$build_dir"
  add_queue q1
  make_texts
  local binary=$work/files/binary.bin pcl=$work/files/job.pcl i
  {
    for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done
    printf '\033E\033%%-12345X@PJL SET COPIES=99\r\n\000\000\377\032more after the end mark\n'
    for i in $(seq 1 300); do printf '%s\001\002\033&l1O\r' "$i"; done
    head -c 3000 /dev/zero
  } > "$binary"
  # A printer job of someone's own: PJL and PCL that would take over the printer.
  printf '\033%%-12345X@PJL SET COPIES=99\r\n@PJL ENTER LANGUAGE=PCL\r\n\033E\033&l26A\033&l1X' > "$pcl"
  printf 'Page of my own\r\n\f\033E\033%%-12345X' >> "$pcl"
  chmod 644 "$binary" "$pcl"
  local ids=()
  ids+=("$(submit_as_format q1 text/plain binary "$binary")")
  # Sent raw, typed by the scheduler as a printer's own language, or not
  # typed at all: on a tarn queue every job is printed as text.
  ids+=("$(submit q1 -t raw -o raw "$pcl")")
  ids+=("$(submit q1 -t typed "$pcl")")
  ids+=("$(submit_as_format q1 application/octet-stream untyped "$binary")")
  submit q1 -t after "$work/files/russian-cp866.txt" > /dev/null
  wait_for_jobs 60
  for i in "${ids[@]}"; do
    [ "$(job_state "$i")" = completed ] || fail "job $i is $(job_state "$i")"
  done
  check_as_text q1 001 binary "$binary"
  check_as_text q1 002 raw "$pcl"
  check_as_text q1 003 typed "$pcl"
  check_as_text q1 004 untyped "$binary"
  check_job q1 005 after 1 LETTER "$work/files/russian-cp866.txt" -fA -op -b60
  echo "PASSED: a binary file, a raw job and printer-language files printed as text; the queue went on"
}

# Paragraphs of a Linux text file, each one line far longer than a line of
# paper, LF line ends; every word numbered so that none can hide another.
make_paragraphs() {
  local file=$1 paragraph word
  for paragraph in $(seq 1 14); do
    for word in $(seq 1 $((30 + paragraph * 7))); do
      printf 'слово%d.%d word%d ' "$paragraph" "$word" "$word"
    done
    printf 'конец абзаца %d.\n\n' "$paragraph"
  done > "$file"
  chmod 644 "$file"
}

# check_sheets PRINTER NUMBER ID TITLE [past-margin]: tarn-view draws the
# sheets the printer got; they are as many as the page log, the job's
# impressions and its sheets say, and tarn-view reports no character lost
# (unless past-margin: then it reports characters past the right margin).
# Leaves the number of sheets in drawn.
check_sheets() {
  local printer=$1 number=$2 id=$3 title=$4 margin=${5:-}
  local capture=$work/printers/$printer/job-$number.bin view=$work/view/$title
  mkdir -p "$view"
  "$viewer" -o "$view/sheet-%d.png" "$capture" 2> "$view/report.txt" || fail "$title: tarn-view failed: $(cat "$view/report.txt")"
  local sheets
  sheets=$(grep -c '^tarn-view: sheet [0-9]*: .*\.png (' "$view/report.txt" || true)
  drawn=$sheets
  [ "$sheets" -ge 1 ] || fail "$title: no sheet drawn"
  if [ -z "$margin" ]; then
    [ "$(grep -vc '^tarn-view: sheet [0-9]*: .*\.png (' "$view/report.txt")" -eq 0 ] ||
      fail "$title: tarn-view reports lost characters: $(grep -v '^tarn-view: sheet [0-9]*: .*\.png (' "$view/report.txt" | head -n 3)"
  else
    grep -q 'characters past the right margin' "$view/report.txt" || fail "$title: no line ran past the margin"
  fi
  grep -q "^$printer [^ ]* $id .* total $sheets " "$work/log/page_log" ||
    fail "$title: the page log does not count $sheets sheets: $(grep "^$printer [^ ]* $id " "$work/log/page_log")"
  [ "$(job_pages "$id")" = "$sheets,$sheets" ] ||
    fail "$title: $sheets sheets, but the job's impressions and sheets completed are $(job_pages "$id")"
}

case_text() {
  start_server "$build_dir"
  viewer=$build_dir/tarn-view
  [ -x "$viewer" ] || skip "tarn-view is not built"
  add_queue q1
  make_texts
  local files=$work/files
  make_paragraphs "$files/paragraphs.txt"
  iconv -f UTF-8 -t CP866 "$files/paragraphs.txt" > "$files/paragraphs-lf-cp866.txt"
  sed 's/$/\r/' "$files/paragraphs-lf-cp866.txt" > "$files/paragraphs-cp866.txt"
  # Exactly two full pages of short lines: the printer's text length, 60 lines on Letter.
  seq -f 'line %g of exactly two pages' 1 120 > "$files/exact.txt"
  seq -f 'line %g of exactly two pages' 1 86 > "$files/exact-landscape.txt"
  chmod 644 "$files"/*
  local ids=()
  # title | lp options | file
  local rows=(
    "long-lines||$files/paragraphs.txt"
    "lf-cp866||$files/paragraphs-lf-cp866.txt"
    "numbered|-o TarnPageNumbers=True -o TarnFont=C|$files/paragraphs.txt"
    "two-up|-o number-up=2|$files/paragraphs.txt"
    "a4-landscape-d|-o media=A4 -o landscape -o cpi=17|$files/paragraphs.txt"
    "lpi-8-columns-2|-o lpi=8 -o columns=2 -o TarnFont=B|$files/paragraphs.txt"
    "exact|-o TarnFont=D|$files/exact.txt"
    "exact-landscape|-o landscape -o TarnPageNumbers=True|$files/exact-landscape.txt"
    "no-wrap|-o wrap=false|$files/paragraphs.txt"
    "Отчёт.txt||$work/files/russian-utf8.txt"
  )
  local row title options file
  for row in "${rows[@]}"; do
    IFS='|' read -r title options file <<< "$row"
    # shellcheck disable=SC2086
    ids+=("$(submit q1 -t "$title" $options "$file")")
  done
  wait_for_jobs 120
  [ "$(received q1 | wc -l)" -eq ${#rows[@]} ] || fail "the printer got $(received q1 | wc -l) jobs, not ${#rows[@]}"
  local cp866=$files/paragraphs-cp866.txt sheets
  # The same stream as tarn's own for the same text in code page 866 with CR LF line ends.
  check_job q1 001 long-lines 1 LETTER "$cp866" -fA -op -b60
  check_sheets q1 001 "${ids[0]}" long-lines
  sheets=$drawn
  # LF line ends in code page 866 (the queue's Auto takes the file as such) lose
  # nothing either: the same stream.
  check_job q1 002 lf-cp866 1 LETTER "$cp866" -fA -op -b60
  check_sheets q1 002 "${ids[1]}" lf-cp866
  # Numbered pages: every page from the second has its number, one page a sheet.
  check_job q1 003 numbered 1 LETTER "$cp866" -fC -op -b58 -n1
  check_sheets q1 003 "${ids[2]}" numbered
  local numbered=$drawn
  [ "$numbered" -ge 3 ] || fail "the numbered job is only $numbered sheets long"
  local page
  for page in $(seq 2 "$numbered"); do
    grep -qaF -e "                              - $page -"$'\r\n' "$work/printers/q1/job-003.bin" ||
      fail "sheet $page of the numbered job has no page number"
  done
  grep -qaF -e "- $((numbered + 1)) -" "$work/printers/q1/job-003.bin" && fail "more page numbers than sheets"
  check_job q1 004 two-up 1 LETTER "$cp866" -fA -ol -m2 -p1 -l0 -p2 -l53 -b45
  check_sheets q1 004 "${ids[3]}" two-up
  check_job q1 005 a4-landscape-d 1 A4 "$cp866" -fD -ol -b43
  check_sheets q1 005 "${ids[4]}" a4-landscape-d
  check_job q1 006 lpi-8-columns-2 1 LETTER "$cp866" -fB -ol -m2 -p1 -l0 -p2 -l53 -b59 -i0.76
  check_sheets q1 006 "${ids[5]}" lpi-8-columns-2
  # A page that fills the text length exactly ejects one sheet, not a blank one after it.
  check_sheets q1 007 "${ids[6]}" exact
  [ "$drawn" -eq 2 ] || fail "two full pages came out as $drawn sheets"
  check_sheets q1 008 "${ids[7]}" exact-landscape
  [ "$drawn" -eq 2 ] || fail "two full numbered landscape pages came out as $drawn sheets"
  # wrap=false: the lines are sent as they are, and the printer drops what runs past its margin.
  expected_wrap=off
  check_job q1 009 no-wrap 1 LETTER "$cp866" -fA -op -b60
  expected_wrap=on
  check_sheets q1 009 "${ids[8]}" no-wrap past-margin
  # A title in Cyrillic: the PJL job name in Latin letters, the messages name the title.
  check_job q1 010 Otchet.txt 1 LETTER "$work/files/russian-cp866.txt" -fA -op -b60
  grep -qF "[Job ${ids[9]}] Reading file Отчёт.txt" "$work/log/error_log" ||
    fail "the messages do not name the title: $(grep -F "[Job ${ids[9]}] Reading" "$work/log/error_log")"
  ! grep -F "[Job ${ids[9]}]" "$work/log/error_log" | grep -q /dev/stdin || fail "a message names /dev/stdin"
  echo "PASSED: long lines wrapped in ${#rows[@]} jobs ($sheets sheets of font A), counted as they came out"
}

"case_$case_name"
