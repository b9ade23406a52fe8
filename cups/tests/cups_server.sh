# SPDX-License-Identifier: GPL-3.0-or-later
# A CUPS scheduler of the test's own, sourced by the queue tests:
#   start_server BUILD_DIR         cupsd under a temporary directory, on a
#                                  local socket and a free loopback port
#   start_server BUILD_DIR converters
#                                  the same with the system's PDF, PostScript
#                                  and image filters as well
#   add_queue NAME [PRINTER_ARGS]  a loopback raw-port printer and a tarn queue on it
#   submit QUEUE LP_ARGS...        a job from "another machine" (IPP on the port); prints its id
#   wait_for_jobs SECONDS          until no job is pending or printing
#   cancel_while_stalled PRINTER ID  cancel a job the printer has stalled in, then resume
#   expected_stream OUT CHARSET COPIES PAPER TITLE FILE TARN_ARGS...
#                                  what the queue must send: tarn's own stream in PJL,
#                                  with the queue's settings for tarn, the fonts in
#                                  the first copy only
# Everything is removed on every way out. Without root or cupsd the test is
# skipped (exit status 77).

# shellcheck source=../../tests/support/test_cleanup.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/test_cleanup.sh"
# shellcheck source=../../tests/support/cupsd_conf.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/cupsd_conf.sh"
fail_details() {
  if [ -n "${work:-}" ] && [ -f "$work/log/error_log" ]; then grep -E "^E |\[Job [0-9]+\] [A-Z]+:" "$work/log/error_log" | tail -n 20; fi
}

export PATH=/usr/sbin:/usr/bin:/sbin:/bin

cupsd_pid=""
printer_pids=()

stop_everything() {
  local pid
  for pid in "${printer_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  stop_process "$cupsd_pid"
  for pid in "${printer_pids[@]}"; do wait "$pid" 2> /dev/null || true; done
}
on_cleanup stop_everything

# make_work BUILD_DIR: the temporary directory, with tarn, its fonts and the filter in lib/tarn.
make_work() {
  local build=$1
  raw_printer=$build/cups/tests/tarn_test_raw_printer
  # The filters run as lp: every directory on the way to them must be open to
  # it, so they run from copies in the test's own directory.
  make_test_dir tarn-cups-test
  mkdir -p "$work"/{etc/ppd,etc/ssl,bin/backend,bin/filter,bin/daemon,lib/tarn,spool/tmp,cache,state,log,printers,files}
  # tarn, its fonts and the filter, owned by root and closed to writers, as
  # the scheduler demands of filters; the filter is a link to its place
  # beside tarn, as the install makes it.
  install -m 755 "$build/tarn" "$build/tarn-cups" "$build/tarn-raster" "$work/lib/tarn/"
  install -m 644 "$build"/LFN*.TRN "$work/lib/tarn/"
  ln -s "$work/lib/tarn/tarn-cups" "$work/bin/filter/tarn-cups"
  ln -s "$work/lib/tarn/tarn-raster" "$work/bin/filter/tarn-raster"
}

# link_converters: the system's own filters beside the queue's, so that PDF,
# PostScript and pictures become CUPS raster as on an installed system.
link_converters() {
  local filter
  for filter in /usr/lib/cups/filter/*; do
    case ${filter##*/} in tarn-*) continue ;; esac
    ln -s "$filter" "$work/bin/filter/"
  done
}

start_server() {
  local build=$1 converters=${2:-} attempt
  [ "$(id -u)" -eq 0 ] || skip "the queue tests start a CUPS scheduler and need root"
  [ -x /usr/sbin/cupsd ] || skip "cupsd is not installed (Debian package cups)"
  [ -x /usr/lib/cups/backend/socket ] || skip "the socket backend is not installed (Debian package cups)"
  command -v lp lpadmin ipptool > /dev/null || skip "the CUPS clients are not installed (cups-client, cups-ipp-utils)"
  id lp > /dev/null 2>&1 || skip "there is no user lp for the filters to run as"
  make_work "$build"
  [ "$converters" = converters ] && link_converters
  ln -s /usr/lib/cups/backend/socket "$work/bin/backend/socket"
  local helper
  for helper in /usr/lib/cups/daemon/*; do ln -s "$helper" "$work/bin/daemon/"; done
  sock=$work/cups.sock
  for attempt in 1 2 3; do
    port=$("$raw_printer" --free-port)
    cat > "$work/etc/cups-files.conf" << CONF
ServerRoot $work/etc
ServerBin $work/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
LogFilePerm 0644
User lp
Group lp
SystemGroup root
FileDevice No
Printcap $work/state/printcap
CONF
    write_cupsd_conf "$work/etc/cupsd.conf" "$sock" "127.0.0.1:$port" << CONF
LogLevel debug2
MaxLogSize 0
ServerName 127.0.0.1
JobKillDelay 30
PreserveJobHistory Yes
PreserveJobFiles No
MaxJobs 0
CONF
    : > "$work/etc/snmp.conf"
    /usr/sbin/cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" > "$work/log/cupsd.out" 2>&1 &
    cupsd_pid=$!
    if wait_until 20 lpstat -h "$sock" -r > /dev/null 2>&1 &&
       wait_until 5 lpstat -h "127.0.0.1:$port" -r > /dev/null 2>&1; then
      return 0
    fi
    stop_process "$cupsd_pid"
    cupsd_pid=""
  done
  cat "$work/log/cupsd.out" "$work/log/error_log" 2> /dev/null | tail -n 20
  fail "cupsd did not start"
}

# add_queue NAME [raw printer arguments]: a printer on a loopback port and a
# tarn queue that sends to it, enabled, accepting, aborting a job that fails.
add_queue() {
  local name=$1; shift
  local dir=$work/printers/$name
  mkdir -p "$dir"
  "$raw_printer" "$dir" "$@" &
  printer_pids+=($!)
  wait_until 10 test -s "$dir/port" || fail "printer $name did not start"
  lpadmin -h "$sock" -p "$name" -E -v "socket://127.0.0.1:$(cat "$dir/port")/?snmp=false" \
    -P "$build_dir/tarn.ppd" -o printer-error-policy=abort-job 2> "$work/log/lpadmin.out" ||
    fail "lpadmin for $name: $(cat "$work/log/lpadmin.out")"
  cupsenable -h "$sock" "$name"
  cupsaccept -h "$sock" "$name"
}

# submit QUEUE LP_ARGS...: prints the job id, as a client on another machine would get it.
submit() {
  local queue=$1; shift
  local answer
  answer=$(lp -h "127.0.0.1:$port" -d "$queue" "$@" 2>&1) || fail "lp refused a job: $answer"
  answer=${answer#request id is }
  answer=${answer%% *}
  echo "${answer##*-}"
}

tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# submit_as_format QUEUE FORMAT TITLE FILE: Print-Job over IPP with the document format given.
submit_as_format() {
  local answer
  # -f names the file and guesses its format; the -d after it says the format.
  answer=$(ipptool -c -T 10 -f "$4" -d filetype="$2" -d title="$3" "ipp://127.0.0.1:$port/printers/$1" \
    "$tests_dir/print-text.test") || fail "Print-Job refused: $answer"
  echo "$answer" | tail -n 1
}

# job_state ID: pending, processing, processing-stopped, canceled, aborted or completed.
job_state() {
  ipptool -c -T 5 -d job_id="$1" "ipp://127.0.0.1:$port/" "$tests_dir/job-state.test" | sed -n 2p | cut -d, -f1
}

# job_pages ID: job-impressions-completed and job-media-sheets-completed, as "N,M".
job_pages() {
  ipptool -c -T 5 -d job_id="$1" "ipp://127.0.0.1:$port/" "$tests_dir/job-pages.test" | sed -n 2p
}

# A job that ends in an error is stopped with its message; every other job
# that has not ended is pending or printing.
jobs_all_done() {
  local listing
  listing=$(ipptool -c -T 5 "ipp://127.0.0.1:$port/" "$tests_dir/unfinished-jobs.test") || return 1
  [ -z "$(echo "$listing" | tail -n +2 | grep -v ',processing-stopped$')" ]
}

wait_for_jobs() {
  wait_until "$1" jobs_all_done || { lpstat -h "$sock" -o; fail "jobs still pending after $1 s"; }
}

# cancel_while_stalled PRINTER ID: once the printer (started with
# --stall-after, its stall file made) has stalled in job ID, cancels the job,
# waits for the filter to end the stream, and lets the printer read on.
cancel_while_stalled() {
  wait_until 60 test -e "$work/printers/$1/stalled-001" || fail "the printer never stalled"
  cancel -h "$sock" "$2"
  wait_until 30 grep -q "\[Job $2\] Job cancelled; ending the stream" "$work/log/error_log" ||
    fail "the filter did not end the cancelled job"
  rm "$work/printers/$1/stall"
  touch "$work/printers/$1/resume"
}

# The jobs a printer received, in order of arrival.
received() { ls "$work/printers/$1"/job-*.bin 2> /dev/null | sort; }

# repeat_file FILE COUNT: the file COUNT times on standard output, by doubling
# (thousands of copies without thousands of processes).
repeat_file() {
  local block=$work/repeat.block count=$2
  cp "$1" "$block"
  while [ "$count" -gt 0 ]; do
    if [ $((count % 2)) -eq 1 ]; then cat "$block"; fi
    count=$((count / 2))
    if [ "$count" -gt 0 ]; then
      cat "$block" "$block" > "$block.next"
      mv "$block.next" "$block"
    fi
  done
  rm -f "$block"
}

# expected_stream OUT CHARSET COPIES PAPER TITLE FILE TARN_ARGS...
# The job's name in PJL is TITLE; tarn wraps long lines unless expected_wrap=off.
expected_wrap=on
expected_stream() {
  local out=$1 charset=$2 copies=$3 paper=$4 title=$5 file=$6; shift 6
  local capture=$work/expected.pcl
  env -i TARN_PRINTER="$capture" TARN_ESCAPES=drop TARN_CHARSET="$charset" TARN_LINE_ENDS=any \
    TARN_WRAP="$expected_wrap" TARN_PAPER="${paper,,}" NO_COLOR=1 \
    "$work/lib/tarn/tarn" "$@" "$file" > "$work/expected.console" 2>&1 || fail "tarn itself failed on $file"
  grep -q ' The end\.' "$work/expected.console" || fail "tarn itself did not finish $file: $(cat "$work/expected.console")"
  {
    printf '\033%%-12345X@PJL JOB NAME="%s"\r\n@PJL SET PAPER=%s\r\n@PJL ENTER LANGUAGE=PCL\r\n' "$title" "$paper"
    # The first copy carries the fonts; the others repeat all but the download
    # (from ESC *c0F to the end of the last ESC *c5F), which the printer keeps.
    cat "$capture"
    if [ "$copies" -gt 1 ]; then
      local download_begin download_end
      download_begin=$(LC_ALL=C grep -obUaP '\x1b\*c0F' "$capture" | head -n 1 | cut -d: -f1)
      download_end=$(($(LC_ALL=C grep -obUaP '\x1b\*c5F' "$capture" | tail -n 1 | cut -d: -f1) + 5))
      {
        head -c "$download_begin" "$capture"
        tail -c +"$((download_end + 1))" "$capture"
      } > "$work/expected.copy"
      repeat_file "$work/expected.copy" $((copies - 1))
    fi
    printf '\033%%-12345X@PJL EOJ NAME="%s"\r\n\033%%-12345X' "$title"
  } > "$out"
}

# same_bytes EXPECTED ACTUAL WHAT
same_bytes() {
  cmp -s "$1" "$2" && return 0
  echo "expected $(stat -c %s "$1") bytes, received $(stat -c %s "$2" 2> /dev/null || echo no) bytes"
  cmp "$1" "$2" | head -n 3 || true
  fail "$3"
}

# Text made by the test itself: Russian and Latin lines, a form feed, box lines.
make_texts() {
  local utf8=$work/files/russian-utf8.txt
  {
    echo "Отчёт о работе отдела за декабрь"
    echo "================================"
    for i in $(seq 1 70); do
      echo "Строка $i: съешь же ещё этих мягких французских булок, да выпей чаю. The quick brown fox $i."
    done
    printf '\f'
    echo "┌──────────┬──────────┐"
    echo "│ Итого    │ 12345,67 │"
    echo "└──────────┴──────────┘"
  } > "$utf8"
  # The same text as a DOS file: code page 866 with CR LF line ends, which is
  # what tarn makes of a UTF-8 file as it reads it.
  iconv -f UTF-8 -t CP866 "$utf8" | sed 's/$/\r/' > "$work/files/russian-cp866.txt"
  chmod 644 "$work"/files/*
}
