#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tarn-printer end to end: a server of the test's own, printers on loopback
# raw ports, jobs over IPP. One case per run:
#   app_test.sh CASE BUILD_DIR
# CASE: ipp (ipptool's IPP/1.1 and IPP/2.0 suites), exact (text jobs are
# tarn-cups's streams), refused (a value outside tarn's settings), concurrent
# (20 jobs from 4 clients at once), queue (12 raster jobs from 4 clients at
# once), web (the web page), raster, status,
# ustatus (the status read back during a job), hostile (raster and pictures
# that do not fit or are damaged), frame (a page drawn to the advertised
# margins prints whole, on the paper it was made for), driverless (a text
# file through a CUPS queue made with lpadmin -m everywhere loses no dot), delivery (a slow printer that
# talks during the job gets it whole), stuck (a printer that never reads: a text and a raster job wait until cancelled),
# hangup (a printer that hangs up), stop (SIGTERM during a job), crash
# (kill -9 during a job, then a restart), lifetime (a printer deleted, and the
# server shut down, while a status query waits; under valgrind), stall
# (clients that stop in the middle of a request are dropped), commands (every
# sub-command of the manual page), counts (the sheets a job reports),
# identify (Identify-Printer on the printer's panel), ppd (the PPD a
# driverless client makes of the printer's attributes passes cupstestppd),
# shutdown (the sub-command returns once the server has stopped), formats (a
# document the printer does not print is refused at the request), defaults
# (printer defaults set over IPP reach jobs), browser (a default changed in a
# headless Chromium on the web page prints in the next job), state (hostile
# names and texts kept in the state file across a restart), webform (the
# settings form refuses what a job would be refused), jobpage (the Job
# Messages page lists every job with the reason of an aborted one, escaped,
# also after a restart),
# requested (tarn's own printer attributes come back for "all" among other
# names and for the groups that hold them), held (a job held with
# job-hold-until says so in its job-state-reasons), fulltmp (a text job in a
# full TMPDIR is aborted with the message that names it, and sends nothing),
# orientations (the printer offers the orientations its jobs print in, and
# only those).

set -uo pipefail

case_name=$1
# The fulltmp case gives the server a full TMPDIR: a tmpfs in a mount
# namespace of the case's own.
if [ "$case_name" = fulltmp ]; then
  # shellcheck source=../../tests/support/own_mounts.sh
  . "$(dirname "$0")/../../tests/support/own_mounts.sh"
  in_own_mount_namespace "$0" "$@"
  app_tmp_size=64k
fi
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=app_server.sh
. "$here/app_server.sh"
# shellcheck source=../../tests/support/cupsd_conf.sh
. "$here/../../tests/support/cupsd_conf.sh"
# PAPPL 1.3.1 gives a loopback client one printer URI (ipp:) but two URI
# securities (none, tls) when TLS is on, which the suites rightly fault: they
# run against a server without TLS.
[ "$case_name" = ipp ] && server_options=no-tls
# The stall case drops silent clients after 6 seconds, not a minute.
[ "$case_name" = stall ] && client_timeout=6
# The lifetime case runs the server under valgrind, or as it is when it is
# built with the address sanitizer (which catches the same faults and does
# not run under valgrind).
if [ "$case_name" = lifetime ]; then
  if ! grep -q "__asan_init" "$2/tarn-printer" 2> /dev/null; then
    command -v valgrind > /dev/null || skip "valgrind is not installed"
    app_wrapper=(valgrind --quiet --error-exitcode=99 --leak-check=no)
  fi
fi
start_app "$2"
# Get-Printer-Attributes of every attribute, the printer's own ones too.
{
  ipp_operation Get-Printer-Attributes
  printf '%s\n' '  ATTR uri printer-uri $uri' '  ATTR keyword requested-attributes all' '  STATUS successful-ok' '}'
} > "$work/get-all.test"

russian_text() {
  printf 'Съешь же ещё этих мягких французских булок, да выпей чаю.\n'
  printf 'The quick brown fox jumps over the lazy dog.\n'
  printf 'Строка с табуляцией:\tи после неё.\n'
  printf '\f'
  printf 'Вторая страница.\n'
}

# print_job PRINTER FILE TITLE [ATTRIBUTE=VALUE...]: a Print-Job through
# ipptool with the attributes given; prints the job's id.
print_job() {
  local printer=$1 file=$2 title=$3; shift 3
  local test attribute
  # A name of its own: clients in subshells at once may draw the same $RANDOM.
  test=$(mktemp "$work/print-XXXXXX.test") || fail "cannot make the Print-Job test file"
  {
    ipp_operation Print-Job
    echo '  ATTR uri printer-uri $uri'
    echo '  ATTR name requesting-user-name tester'
    echo "  ATTR name job-name \"$title\""
    echo "  ATTR mimeMediaType document-format ${format:-text/plain}"
    echo '  GROUP job-attributes-tag'
    for attribute in "$@"; do
      echo "  ATTR ${attribute%%:*} ${attribute#*:}"
    done
    echo '  FILE $filename'
    echo '  STATUS successful-ok'
    echo '  EXPECT job-id OF-TYPE integer'
    echo '}'
  } > "$test"
  ipptool -T "${print_timeout:-20}" -tv -f "$file" "$(printer_uri "$printer")" "$test" > "$test.out" 2>&1 ||
    fail "Print-Job to $printer failed: $(cat "$test.out")"
  grep -o 'job-id (integer) = [0-9]*' "$test.out" | head -n 1 | awk '{ print $NF }'
}

# The state reasons of the printer office, as the server gives them.
reasons() {
  ipptool -T 10 -tv "$(printer_uri office)" get-printer-attributes.test 2>/dev/null |
    sed -n 's/.*printer-state-reasons ([^)]*) = //p'
}
has_reason() { reasons | grep -qE "$1"; }
reasons_clear() { [ "$(reasons)" = none ]; }

# job_states PRINTER: "id state" for each job.
job_states() { app jobs -d "$1" 2> /dev/null | awk '{ print $1, $2 }'; }

# job_is PRINTER ID STATE: whether the job is in that state.
job_is() { [ "$(job_state "$1" "$2")" = "$3" ]; }

# note_copies FILE DOUBLINGS: the note 2^DOUBLINGS times.
note_copies() {
  russian_text > "$1"
  for _ in $(seq "$2"); do
    cat "$1" "$1" > "$1.twice"
    mv "$1.twice" "$1"
  done
}

# big_note FILE: the note 32768 times, a job far larger than the pipes and
# socket buffers between the filter and the printer.
big_note() {
  russian_text > "$1"
  for _ in $(seq 15); do
    cat "$1" "$1" > "$1.twice"
    mv "$1.twice" "$1"
  done
}

# job_message ID [PRINTER]: the job's job-state-message (a job of office
# unless PRINTER is given).
job_message() {
  local test
  test=$(mktemp "$work/job-XXXXXX.test") || fail "cannot make the Get-Job-Attributes test file"
  {
    ipp_operation Get-Job-Attributes
    echo '  ATTR uri printer-uri $uri'
    echo "  ATTR integer job-id $1"
    echo '  ATTR name requesting-user-name tester'
    echo '  STATUS successful-ok'
    echo '}'
  } > "$test"
  ipptool -T 10 -tv "$(printer_uri "${2:-office}")" "$test" 2> /dev/null | sed -n 's/.*job-state-message (textWithoutLanguage) = //p'
}

# The server's peak memory so far, in kB.
server_peak() { awk '/^VmHWM:/ { print $2 }' "/proc/$app_pid/status"; }

case $case_name in
  hostile)
    add_raw_printer office
    pages=$build/printer/tests/tarn_test_raster_pages
    files=$work/files
    "$pages" grey "$files/wide.pwg" 20000 300 300 || fail "cannot write wide.pwg"
    "$pages" grey "$files/fine.pwg" 5100 6600 600 || fail "cannot write fine.pwg"
    "$pages" grey "$files/wide.urf" 20000 300 300 300 urf || fail "cannot write wide.urf"
    "$pages" grey "$files/fine.urf" 5100 6600 600 6600 urf || fail "cannot write fine.urf"
    "$pages" grey "$files/endless.pwg" 2550 4294967295 300 1000 || fail "cannot write endless.pwg"
    "$pages" grey "$files/cut.pwg" 2550 3300 300 1000 || fail "cannot write cut.pwg"
    "$pages" grey "$files/cut.urf" 2550 3300 300 1000 urf || fail "cannot write cut.urf"
    printf 'hello' > "$files/hello.png"
    "$pages" bigpng "$files/wide.png" 20000 400 || fail "cannot write wide.png"
    head -c $(($(wc -c < "$files/wide.png") / 2)) "$files/wide.png" > "$files/half.png"
    # One byte of the picture data changed: the chunk's CRC no longer holds.
    perl -e 'local $/; my $png = <STDIN>; my $at = index($png, "IDAT") + 20;
      substr($png, $at, 1) = chr(ord(substr($png, $at, 1)) ^ 0x55); print $png;' < "$files/wide.png" > "$files/crc.png"
    "$pages" bigjpeg "$files/huge.jpg" 16000 16000 || fail "cannot write huge.jpg"
    head -c $(($(wc -c < "$files/huge.jpg") / 3)) "$files/huge.jpg" > "$files/cut.jpg"
    "$pages" photo "$files/photo.jpg" 4032 3024 || fail "cannot write photo.jpg"
    "$pages" photo "$files/poster.jpg" 8000 6000 || fail "cannot write poster.jpg"
    # Each row: the file, its format, the job's end and, for an aborted job,
    # words of its message.
    rows=(
      "wide.pwg|image/pwg-raster|completed|"
      "fine.pwg|image/pwg-raster|completed|"
      "wide.urf|image/urf|completed|"
      "fine.urf|image/urf|completed|"
      "endless.pwg|image/pwg-raster|aborted|at most 65535"
      "cut.pwg|image/pwg-raster|aborted|of its 3300 rows"
      "cut.urf|image/urf|aborted|of its 3300 rows"
      "hello.png|image/png|aborted|not a PNG picture"
      "half.png|image/png|aborted|PNG picture is damaged"
      "crc.png|image/png|aborted|PNG picture is damaged"
      "wide.png|image/png|completed|"
      "cut.jpg|image/jpeg|aborted|JPEG picture is damaged"
      "huge.jpg|image/jpeg|completed|"
      "photo.jpg|image/jpeg|completed|"
      "poster.jpg|image/jpeg|aborted|needs more memory to decode"
    )
    asan=""
    ldd "$build/tarn-printer" | grep -q libasan && asan=yes
    for row in "${rows[@]}"; do
      IFS='|' read -r file type outcome words <<< "$row"
      rm -f "$work/raw-office"/job-*.bin "$work"/sheet-*.png
      before=$(server_peak)
      # Every document is taken and spooled (the client gets successful-ok);
      # the job then ends as the row says.
      id=$(format=$type print_job office "$files/$file" "$file")
      # A server that died is not asked for its jobs.
      job_over() { ! kill -0 "$app_pid" 2> /dev/null || no_jobs_pending office; }
      wait_until 120 job_over || fail "the job of $file did not end within 120 seconds"
      kill -0 "$app_pid" 2> /dev/null || fail "the server died on $file: $(tail -n 3 "$work/server.out")"
      wait_for_jobs office 10
      state=$(job_state office "$id")
      [ "$state" = "$outcome" ] || fail "$file: the job is $state, not $outcome ($(job_message "$id"))"
      received office > "$work/received.pcl"
      if [ "$outcome" = completed ]; then
        "$build/tarn-view" -o "$work/sheet-%d.png" "$work/received.pcl" > "$work/view.out" 2>&1 ||
          fail "tarn-view cannot draw $file: $(cat "$work/view.out")"
        [ -f "$work/sheet-1.png" ] && [ ! -e "$work/sheet-2.png" ] || fail "$file is not one sheet"
        [ "$("$pages" dark "$work/sheet-1.png")" -gt 0 ] || fail "$file printed a blank sheet"
      else
        message=$(job_message "$id")
        [[ "$message" == *"$words"* ]] || fail "$file: the message is \"$message\", not about \"$words\""
        # Nothing of a refused or cut page reaches the paper.
        if [ -s "$work/received.pcl" ]; then
          "$build/tarn-view" -o "$work/sheet-%d.png" "$work/received.pcl" > "$work/view.out" 2>&1 || true
          [ ! -e "$work/sheet-1.png" ] || [ "$("$pages" dark "$work/sheet-1.png")" -eq 0 ] ||
            fail "$file: part of the cut page was printed"
        fi
      fi
      if [[ "$file" == *.jpg || "$file" == *.png ]]; then
        after=$(server_peak)
        echo "$file: the server's peak memory went from $before kB to $after kB"
        [ -n "$asan" ] || [ $((after - before)) -lt 65536 ] || fail "$file took $((after - before)) kB more"
      fi
    done
    # A document that goes on after its first page with a page header cut
    # short, or one that is garbage: the first page prints, then the job
    # ends aborted with the reason (not completed, as if the document had
    # ended there).
    "$pages" grey "$files/one.pwg" 1275 1650 150 || fail "cannot write one.pwg"
    { cat "$files/one.pwg"; tail -c +5 "$files/one.pwg" | head -c 100; } > "$files/cut-header.pwg"
    { cat "$files/one.pwg"; head -c 1796 /dev/zero | tr '\0' 'x'; } > "$files/bad-header.pwg"
    for row in "cut-header.pwg|header of page 2 is cut short" "bad-header.pwg|header of page 2 is damaged"; do
      IFS='|' read -r file words <<< "$row"
      rm -f "$work/raw-office"/job-*.bin "$work"/sheet-*.png
      id=$(format=image/pwg-raster print_job office "$files/$file" "$file")
      wait_for_jobs office 60
      [ "$(job_state office "$id")" = aborted ] || fail "$file: the job is $(job_state office "$id"), not aborted"
      message=$(job_message "$id")
      [[ "$message" == *"$words"* ]] || fail "$file: the message is \"$message\", not about \"$words\""
      received office > "$work/received.pcl"
      "$build/tarn-view" -o "$work/sheet-%d.png" "$work/received.pcl" > "$work/view.out" 2>&1 ||
        fail "tarn-view cannot draw $file: $(cat "$work/view.out")"
      [ -f "$work/sheet-1.png" ] && [ ! -e "$work/sheet-2.png" ] || fail "$file did not print its first page alone"
    done
    ;;

  frame)
    add_raw_printer office
    pages=$build/printer/tests/tarn_test_raster_pages
    # The margins the printer advertises for its papers, as a client reads them.
    ipptool -T 10 -tv "$(printer_uri office)" get-printer-attributes.test > "$work/attributes.out" 2>&1 ||
      fail "cannot read the printer's attributes"
    database=$(grep 'media-col-database' "$work/attributes.out")
    sides=$(echo "$database" | grep -o 'media-left-margin=[0-9]*' | head -n 1 | cut -d= -f2)
    ends=$(echo "$database" | grep -o 'media-top-margin=[0-9]*' | head -n 1 | cut -d= -f2)
    [ -n "$sides" ] && [ -n "$ends" ] || fail "the printer advertises no margins: $database"
    for paper in letter a4; do
      rm -f "$work/raw-office"/job-*.bin "$work"/sheet-*.png
      "$pages" frame "$work/files/frame-$paper.pwg" "$paper" "$sides" "$ends" || fail "cannot write the $paper frame"
      # No media named: the page's own size picks the paper.
      format=image/pwg-raster print_job office "$work/files/frame-$paper.pwg" "Frame $paper" > /dev/null
      wait_for_jobs office 60
      received office > "$work/received.pcl"
      case $paper in
        letter) grep -qa 'PAPER=LETTER' "$work/received.pcl" || fail "the Letter page is not on Letter" ;;
        a4) { grep -qa 'PAPER=A4' "$work/received.pcl" && grep -qa $'\e&l1x26a' "$work/received.pcl"; } ||
              fail "the A4 page is not on A4" ;;
      esac
      "$build/tarn-view" -o "$work/sheet-%d.png" "$work/received.pcl" > "$work/view.out" 2>&1 ||
        fail "tarn-view cannot draw the $paper frame: $(cat "$work/view.out")"
      if grep -qiE "outside|cut off|off the" "$work/view.out"; then fail "tarn-view reports dots lost: $(cat "$work/view.out")"; fi
      "$pages" framed "$work/sheet-1.png" "$paper" "$sides" "$ends" ||
        fail "the $paper frame at the advertised margins ($sides, $ends) is not whole"
    done
    ;;

  driverless)
    # A CUPS queue made by CUPS itself from the printer's attributes
    # (lpadmin -m everywhere) draws a text file into the margins the printer
    # advertises. The raster CUPS makes is caught in a file, then sent to
    # the printer: every black dot of it must be on the sheet.
    command -v cupsd > /dev/null && command -v lpadmin > /dev/null && command -v lp > /dev/null ||
      skip "CUPS is not installed (Debian package cups)"
    [ -x /usr/lib/cups/filter/texttopdf ] || skip "texttopdf is not installed (Debian package cups-filters)"
    [ "$(id -u)" -eq 0 ] || skip "a private CUPS scheduler needs root here"
    add_raw_printer office
    pages=$build/printer/tests/tarn_test_raster_pages
    cups=$work/cups
    mkdir -p "$cups"/{spool,tmp,cache,state,log,ppd,out}
    chmod 1777 "$cups/tmp" "$cups/out"
    cups_port=$("$raw_printer" --free-port)
    write_cupsd_conf "$cups/cupsd.conf" "127.0.0.1:$cups_port" <<< "LogLevel warn"
    cat > "$cups/cups-files.conf" <<CONF
ServerRoot $cups
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
FileDevice Yes
CONF
    cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" > "$cups/log/cupsd.out" 2>&1 &
    printer_pids+=($!)
    cups_up() { lpstat -h "127.0.0.1:$cups_port" -r > /dev/null 2>&1; }
    wait_until 20 cups_up || fail "the private CUPS scheduler did not start: $(cat "$cups/log/cupsd.out" "$cups/log/error_log" 2> /dev/null | tail -n 5)"
    lpadmin -h "127.0.0.1:$cups_port" -p driverless -E -v "$(printer_uri office)" -m everywhere > "$cups/lpadmin.out" 2>&1 ||
      fail "lpadmin -m everywhere failed: $(cat "$cups/lpadmin.out")"
    lpadmin -h "127.0.0.1:$cups_port" -p driverless -v "file://$cups/out/page.pwg" > "$cups/lpadmin.out" 2>&1 ||
      fail "cannot point the queue at a file: $(cat "$cups/lpadmin.out")"
    # Lines as wide as the text area: words from the left edge to the right.
    for n in $(seq 1 60); do
      printf '%d. Morning copy ' "$n"
      printf 'WXYZ0123456789%.0s' 1 2 3 4 5
      printf '\n'
    done | cut -c 1-80 > "$work/files/wide.txt"
    lp -h "127.0.0.1:$cups_port" -d driverless "$work/files/wide.txt" > "$cups/lp.out" 2>&1 || fail "lp failed: $(cat "$cups/lp.out")"
    request=$(grep -o 'driverless-[0-9]*' "$cups/lp.out" | head -n 1)
    [ -n "$request" ] || fail "lp gave no request id: $(cat "$cups/lp.out")"
    # The raster is whole when CUPS has completed the job.
    cups_done() { lpstat -h "127.0.0.1:$cups_port" -W completed -o driverless 2> /dev/null | grep -q "^$request "; }
    wait_until 60 cups_done || fail "CUPS did not make the raster: $(tail -n 5 "$cups/log/error_log" 2> /dev/null)"
    format=image/pwg-raster print_job office "$cups/out/page.pwg" "Driverless" > /dev/null
    wait_for_jobs office 60
    received office > "$work/received.pcl"
    "$build/tarn-view" -o "$work/sheet-%d.png" "$work/received.pcl" > "$work/view.out" 2>&1 ||
      fail "tarn-view cannot draw the driverless job: $(cat "$work/view.out")"
    "$pages" kept "$cups/out/page.pwg" "$work/sheet-1.png" > "$work/kept.out" 2>&1 ||
      fail "the sheet lost dots CUPS drew: $(cat "$work/kept.out")"
    ;;

  ipp)
    add_raw_printer office
    russian_text > "$work/files/note.txt"
    sleep 2
    for suite in ipp-1.1.test ipp-2.0.test; do
      ipptool -T 30 -t -f "$work/files/note.txt" "$(printer_uri office)" "$suite" > "$work/$suite.out" 2>&1 ||
        fail "ipptool $suite: $(grep -v '\[PASS\]' "$work/$suite.out" | head -n 40)"
    done
    ;;

  exact)
    add_raw_printer office
    russian_text > "$work/files/note.txt"
    # The printer is asked for its status first and stays silent: it ignores
    # PJL. The jobs must print all the same, each after the status preamble
    # (received checks it) and otherwise exactly tarn-cups's stream.
    status_asked() { received office > /dev/null; ls "$work/raw-office"/job-*.bin > /dev/null 2>&1; }
    wait_until 20 status_asked || fail "the printer was never asked for its status"
    # Every setting at its default, then font C in landscape on A4 with page numbers.
    print_job office "$work/files/note.txt" "Note one" > /dev/null
    wait_for_jobs office 60
    expected_stream "$work/expected-1.pcl" "Note one" 1 "" "$work/files/note.txt"
    received office > "$work/received-1.pcl"
    cmp "$work/expected-1.pcl" "$work/received-1.pcl" || fail "the default text job is not tarn-cups's stream"
    rm -f "$work/raw-office"/job-*.bin
    print_job office "$work/files/note.txt" "Note two" "keyword:tarn-font c" "enum:orientation-requested 4" \
      "keyword:media iso_a4_210x297mm" "boolean:tarn-page-numbers true" "integer:copies 2" > /dev/null
    wait_for_jobs office 60
    expected_stream "$work/expected-2.pcl" "Note two" 2 "PageSize=A4 TarnFont=C orientation-requested=4 TarnPageNumbers=True" \
      "$work/files/note.txt"
    received office > "$work/received-2.pcl"
    cmp "$work/expected-2.pcl" "$work/received-2.pcl" || fail "the font C landscape job is not tarn-cups's stream"
    # The job ran tarn itself, its one child, through the filter's own code in
    # this process: the log has the text job's own line, not a filter's.
    grep -Eq '\[Job [0-9]+\] Running tarn -fC -ol ' "$work/logs/log" ||
      fail "the text job did not run tarn in the printer application: $(grep -F 'Running' "$work/logs/log" | head -n 3)"
    ;;

  refused)
    add_raw_printer office
    russian_text > "$work/files/note.txt"
    # Each row: an attribute outside tarn's settings, and the words the
    # refusal names it by. tarn turns no page upside down: tarn-cups itself
    # refuses a reverse orientation.
    rows=(
      "keyword:tarn-font z|tarn-font"
      "keyword:tarn-charset koi8-r|tarn-charset"
      "integer:tarn-lines-per-page 201|tarn-lines-per-page"
      "text:tarn-line-spacing 1,5|tarn-line-spacing"
      "text:tarn-line-spacing 656|tarn-line-spacing"
      "integer:number-up 4|number-up"
      "enum:orientation-requested 5|orientation-requested"
    )
    for row in "${rows[@]}"; do
      attribute=${row%%|*} named=${row#*|}
      id=$(print_job office "$work/files/note.txt" "Refused" "$attribute")
      [ -n "$id" ] || fail "no job id for $attribute"
      wait_for_jobs office 30
      state=$(job_state office "$id")
      [ "$state" = aborted ] || fail "the job with $attribute ended $state, not aborted"
      ipptool -T 10 -tv "$(printer_uri office)/$id" get-job-attributes.test > "$work/job.out" 2>&1
      grep 'job-state-message' "$work/job.out" | grep -Eq "Unsupported value .* for (option )?$named: use" ||
        fail "the job with $attribute does not say why: $(grep job-state "$work/job.out")"
    done
    # Not even the status preamble went out for them: every connection
    # the printer saw was empty or a status query.
    printf '\033%%-12345X@PJL INFO STATUS\r\n\033%%-12345X' > "$work/status-query"
    for file in "$work/raw-office"/job-*.bin; do
      [ -s "$file" ] || continue
      cmp -s "$file" "$work/status-query" ||
        fail "a refused job sent the printer $(wc -c < "$file") bytes: $(head -c 48 "$file" | od -c | head -n 2)"
    done
    # font D takes a larger line spacing than font A.
    id=$(print_job office "$work/files/note.txt" "Spaced" "keyword:tarn-font d" "text:tarn-line-spacing 700")
    wait_for_jobs office 30
    [ "$(job_state office "$id")" = completed ] || fail "a line spacing of 700 with font D was not printed"
    # Nothing of the refused jobs reached the printer: all it took is the spaced job.
    expected_stream "$work/expected.pcl" "Spaced" 1 "TarnFont=D tarn-line-spacing=700" "$work/files/note.txt"
    received office > "$work/received.pcl"
    cmp "$work/expected.pcl" "$work/received.pcl" || fail "bytes of a refused job reached the printer"
    ;;

  fulltmp)
    # The holding file of a text job in a full TMPDIR: the job is aborted
    # with a message that names the full place, and nothing reaches the
    # printer; once there is room again, the next job prints.
    add_raw_printer office
    russian_text > "$work/files/note.txt"
    dd if=/dev/zero of="$work/tmp/filler" bs=4k 2> /dev/null || true
    [ "$(df --output=avail -k "$work/tmp" | tail -n 1 | tr -d ' ')" -eq 0 ] || fail "the tmpfs still has room"
    id=$(print_job office "$work/files/note.txt" "Full")
    [ -n "$id" ] || fail "no job id for the job in a full TMPDIR"
    wait_for_jobs office 30
    state=$(job_state office "$id")
    [ "$state" = aborted ] || fail "the job in a full TMPDIR ended $state, not aborted"
    ipptool -T 10 -tv "$(printer_uri office)/$id" get-job-attributes.test > "$work/job.out" 2>&1
    message="Cannot keep the printer stream in $work/tmp: No space left on device"
    grep -F 'job-state-message' "$work/job.out" | grep -qF "= $message" ||
      fail "the job does not say \"$message\": $(grep job-state "$work/job.out")"
    [ -z "$(received office)" ] || fail "a job that could not be held sent the printer $(received office | wc -c) bytes"
    rm -f "$work/tmp/filler"
    id=$(print_job office "$work/files/note.txt" "Room")
    wait_for_jobs office 30
    [ "$(job_state office "$id")" = completed ] || fail "the job after the full TMPDIR was not printed"
    expected_stream "$work/expected.pcl" "Room" 1 "" "$work/files/note.txt"
    received office > "$work/received.pcl"
    cmp "$work/expected.pcl" "$work/received.pcl" || fail "the job after the full TMPDIR did not print whole"
    ;;

  concurrent)
    add_raw_printer office
    for client in 1 2 3 4; do
      for job in 1 2 3 4 5; do
        printf 'Клиент %s, задание %s.\n' "$client" "$job" > "$work/files/c$client-j$job.txt"
        for line in $(seq 40); do printf 'Строка %s задания %s клиента %s.\n' "$line" "$job" "$client"; done \
          >> "$work/files/c$client-j$job.txt"
      done
    done
    client_pids=()
    for client in 1 2 3 4; do
      (
        for job in 1 2 3 4 5; do
          print_job office "$work/files/c$client-j$job.txt" "c$client-j$job" > /dev/null
        done
      ) &
      client_pids+=($!)
    done
    for pid in "${client_pids[@]}"; do wait "$pid" || fail "a client could not submit its jobs"; done
    wait_for_jobs office 180
    received office > "$work/received.pcl"
    # Each job once, whole: its stream is in what arrived exactly once, and
    # the streams together are all that arrived.
    total=0
    for client in 1 2 3 4; do
      for job in 1 2 3 4 5; do
        expected_stream "$work/expected.pcl" "c$client-j$job" 1 "" "$work/files/c$client-j$job.txt"
        occurrences "$work/expected.pcl" "$work/received.pcl" | grep -qx 1 ||
          fail "job c$client-j$job did not arrive once and whole"
        total=$((total + $(wc -c < "$work/expected.pcl")))
      done
    done
    [ "$total" -eq "$(wc -c < "$work/received.pcl")" ] || fail "more arrived than the 20 jobs"
    ;;

  queue)
    # Phones send raster and do not retry: 12 PWG and Apple raster jobs sent
    # at once by 4 clients are all taken, queued and printed one after
    # another, each whole.
    add_raw_printer office
    pages=$build/printer/tests/tarn_test_raster_pages
    "$pages" grey "$work/files/page.pwg" 1275 1650 150 || fail "cannot write the PWG page"
    "$pages" grey "$work/files/page.urf" 1275 1650 150 1650 urf || fail "cannot write the Apple raster page"
    # What one job of each kind sends, printed alone: the jobs below are
    # these streams with their own names.
    for kind in pwg urf; do
      rm -f "$work/raw-office"/job-*.bin
      [ $kind = pwg ] && type=image/pwg-raster || type=image/urf
      id=$(format=$type print_job office "$work/files/page.$kind" "alone")
      wait_for_jobs office 60
      [ "$(job_state office "$id")" = completed ] || fail "the $kind job alone ended $(job_state office "$id")"
      received office > "$work/alone.$kind"
      [ -s "$work/alone.$kind" ] || fail "the $kind job alone sent nothing"
    done
    rm -f "$work/raw-office"/job-*.bin
    client_pids=()
    for client in 1 2 3 4; do
      (
        for job in 1 2 3; do
          kind=pwg type=image/pwg-raster
          [ $(((client + job) % 2)) -eq 0 ] || kind=urf type=image/urf
          id=$(format=$type print_job office "$work/files/page.$kind" "c$client-j$job") || exit 1
          echo "$id $kind c$client-j$job" >> "$work/taken.$client"
        done
      ) &
      client_pids+=($!)
    done
    for pid in "${client_pids[@]}"; do wait "$pid" || fail "a client's job was not taken"; done
    wait_for_jobs office 120
    sort -n "$work"/taken.* > "$work/taken"
    [ "$(wc -l < "$work/taken")" -eq 12 ] || fail "$(wc -l < "$work/taken") of the 12 jobs were taken"
    received office > "$work/received.pcl"
    # Each job once, whole, and nothing else: PAPPL 1.3.1 starts the newest
    # of the waiting jobs first, so the order is not the order they came in.
    total=0
    while read -r id kind title; do
      [ "$(job_state office "$id")" = completed ] || fail "job $id ($title) ended $(job_state office "$id"): $(job_message "$id")"
      perl -e 'local $/; my $bytes = <STDIN>; $bytes =~ s/NAME="alone"/NAME="$ARGV[0]"/g; print $bytes;' "$title" \
        < "$work/alone.$kind" > "$work/expected.pcl"
      occurrences "$work/expected.pcl" "$work/received.pcl" | grep -qx 1 ||
        fail "job $id ($title) did not reach the printer once and whole: $(grep -ao 'JOB NAME="[^"]*"' "$work/received.pcl" | tr '\n' ' ')"
      total=$((total + $(wc -c < "$work/expected.pcl")))
    done < "$work/taken"
    [ "$total" -eq "$(wc -c < "$work/received.pcl")" ] || fail "more reached the printer than the 12 jobs"
    # What a client reads of such a job.
    read -r id kind title < "$work/taken"
    ipptool -T 10 -tv "$(printer_uri office)/$id" get-job-attributes.test > "$work/job.out" 2>&1
    [ "$kind" = pwg ] && type=image/pwg-raster || type=image/urf
    grep -q "document-format-supplied (mimeMediaType) = $type\$" "$work/job.out" ||
      fail "job $id does not say it was sent as $type: $(grep document-format "$work/job.out")"
    grep -q "job-impressions-completed (integer) = 1$" "$work/job.out" ||
      fail "job $id does not count its one sheet: $(grep impressions "$work/job.out")"
    grep -q "job-state-reasons (keyword) = job-completed-successfully" "$work/job.out" ||
      fail "job $id does not say it completed: $(grep job-state "$work/job.out")"
    ;;

  cancel)
    add_raw_printer office --stall-after 65536
    russian_text > "$work/files/note.txt"
    big_note "$work/files/big.txt"
    expected_stream "$work/expected-big.pcl" "big" 1 "" "$work/files/big.txt"
    expected_stream "$work/expected-after.pcl" "after" 1 "" "$work/files/note.txt"
    touch "$work/raw-office/stall"
    id=$(print_job office "$work/files/big.txt" "big")
    wait_until 60 bash -c "ls '$work/raw-office'/stalled-* > /dev/null 2>&1" || fail "the printer never stalled"
    app cancel -d office -j "$id" > /dev/null || fail "the job could not be cancelled"
    rm "$work/raw-office/stall"
    touch "$work/raw-office/resume"
    print_job office "$work/files/note.txt" "after" > /dev/null
    wait_for_jobs office 60
    [ "$(job_state office "$id")" = canceled ] || fail "job $id is $(job_state office "$id"), not canceled"
    # What arrived: a beginning of the big job's stream, a reset and the PJL
    # end, then the next job whole.
    received office > "$work/received.pcl"
    printf '\033E\033%%-12345X@PJL EOJ NAME="big"\r\n\033%%-12345X' > "$work/cancel-end.pcl"
    size=$(wc -c < "$work/received.pcl")
    after=$(wc -c < "$work/expected-after.pcl")
    end=$(wc -c < "$work/cancel-end.pcl")
    cancelled=$((size - after))
    [ "$cancelled" -lt "$(wc -c < "$work/expected-big.pcl")" ] || fail "the cancelled job was printed whole"
    tail -c "$after" "$work/received.pcl" | cmp -s - "$work/expected-after.pcl" || fail "the job after the cancel is not whole"
    head -c "$cancelled" "$work/received.pcl" | tail -c "$end" | cmp -s - "$work/cancel-end.pcl" ||
      fail "the cancelled job does not end with ESC E and the PJL end"
    cmp -s -n $((cancelled - end)) "$work/received.pcl" "$work/expected-big.pcl" ||
      fail "the cancelled job is not a beginning of its stream"
    ;;

  raster)
    add_raw_printer office
    pages=$build/printer/tests/tarn_test_raster_pages
    "$pages" pwg "$work/files/page.pwg" || fail "cannot write the PWG page"
    format=image/pwg-raster print_job office "$work/files/page.pwg" "Raster page" > /dev/null
    wait_for_jobs office 60
    received office > "$work/received.pcl"
    "$build/tarn-view" -o "$work/sheet-%d.png" "$work/received.pcl" > "$work/view.out" 2>&1 ||
      fail "tarn-view cannot draw the PWG job: $(cat "$work/view.out")"
    [ -f "$work/sheet-1.png" ] && [ ! -e "$work/sheet-2.png" ] || fail "the PWG job is not one sheet"
    "$pages" compare "$work/sheet-1.png" || fail "the sheet is not the PWG page that was sent"
    # The same page by the control socket, where PAPPL prints raster as it
    # reads it, through the raster callbacks: the same bytes reach the printer.
    mv "$work/received.pcl" "$work/spooled.pcl"
    rm -f "$work/raw-office"/job-*.bin "$work"/sheet-*.png
    app submit -d office -t "Raster page" "$work/files/page.pwg" > /dev/null || fail "submit of the PWG page failed"
    wait_for_jobs office 60
    received office > "$work/received.pcl"
    cmp -s "$work/spooled.pcl" "$work/received.pcl" ||
      fail "the PWG page by the control socket is not the job it is over the network ($(wc -c < "$work/received.pcl") bytes)"
    rm -f "$work/raw-office"/job-*.bin "$work"/sheet-*.png
    "$pages" jpeg "$work/files/block.jpg" || fail "cannot write the JPEG picture"
    format=image/jpeg print_job office "$work/files/block.jpg" "Picture" > /dev/null
    wait_for_jobs office 60
    received office > "$work/received.pcl"
    "$build/tarn-view" -o "$work/sheet-%d.png" "$work/received.pcl" > "$work/view.out" 2>&1 ||
      fail "tarn-view cannot draw the JPEG job: $(cat "$work/view.out")"
    [ -f "$work/sheet-1.png" ] && [ ! -e "$work/sheet-2.png" ] || fail "the JPEG job is not one sheet"
    # The picture is fitted to the printable area, 8.17 inches square: its
    # black quarter is about 178 in 1000 dots of the sheet.
    darkness=$("$pages" dark "$work/sheet-1.png")
    [ "$darkness" -ge 150 ] && [ "$darkness" -le 210 ] || fail "the JPEG's sheet is $darkness per mille black, not about 178"
    # The job's print-scaling, read by the job model: "fit" is what a
    # picture gets by default; "none" prints it at its own, smaller size.
    cp "$work/received.pcl" "$work/auto.pcl"
    rm -f "$work/raw-office"/job-*.bin "$work"/sheet-*.png
    format=image/jpeg print_job office "$work/files/block.jpg" "Picture" "keyword:print-scaling fit" > /dev/null
    wait_for_jobs office 60
    received office | cmp -s - "$work/auto.pcl" || fail "print-scaling fit did not print the picture as auto does"
    rm -f "$work/raw-office"/job-*.bin
    format=image/jpeg print_job office "$work/files/block.jpg" "Picture" "keyword:print-scaling none" > /dev/null
    wait_for_jobs office 60
    received office > "$work/received.pcl"
    "$build/tarn-view" -o "$work/sheet-%d.png" "$work/received.pcl" > "$work/view.out" 2>&1 ||
      fail "tarn-view cannot draw the unscaled JPEG job: $(cat "$work/view.out")"
    darkness=$("$pages" dark "$work/sheet-1.png")
    [ "$darkness" -gt 0 ] && [ "$darkness" -lt 150 ] ||
      fail "with print-scaling none the JPEG's sheet is $darkness per mille black, not less than fitted"
    ;;

  status)
    printer_program=$build/printer/tests/tarn_test_pjl_printer add_raw_printer office
    printf '41001\nLOAD LETTER\nFALSE\n' > "$work/raw-office/status.part"
    mv "$work/raw-office/status.part" "$work/raw-office/status"
    wait_until 30 has_reason 'media-(empty|needed)' || fail "paper out does not show: $(reasons)"
    page_has /office "Printer panel: LOAD LETTER" || fail "the printer's page does not show its panel"
    printf '40021\nCLOSE PRINTER DOOR\nTRUE\n' > "$work/raw-office/status.part"
    mv "$work/raw-office/status.part" "$work/raw-office/status"
    wait_until 30 has_reason 'cover-open|door-open' || fail "the open door does not show: $(reasons)"
    has_reason 'media-(empty|needed)' && fail "paper out still shows after the paper came: $(reasons)"
    printf '10001\n00 READY\nTRUE\n' > "$work/raw-office/status.part"
    mv "$work/raw-office/status.part" "$work/raw-office/status"
    wait_until 30 reasons_clear ||
      fail "the reasons do not clear when the printer is ready: $(reasons)"
    ;;

  ustatus)
    # The printer runs out of paper in the middle of a job: it stops reading
    # and says so on the job's connection, which the server reads while its
    # write waits; then the paper comes, and the job arrives whole.
    printer_program=$build/printer/tests/tarn_test_pjl_printer add_raw_printer office --paper-out-after 65536
    big_note "$work/files/big.txt"
    expected_stream "$work/expected-big.pcl" "big" 1 "" "$work/files/big.txt"
    id=$(print_job office "$work/files/big.txt" "big")
    wait_until 60 test -e "$work/raw-office/stalled" || fail "the printer never ran out of paper"
    wait_until 30 has_reason 'media-(empty|needed)' || fail "paper out during the job does not show: $(reasons)"
    [ "$(job_state office "$id")" = processing ] || fail "the job is $(job_state office "$id") while the printer has no paper"
    page_has /office "Printer panel: LOAD LETTER" || fail "the printer's page does not show its panel during the job"
    touch "$work/raw-office/resume"
    wait_until 30 reasons_clear || fail "the reasons do not clear when the paper has come: $(reasons)"
    wait_for_jobs office 120
    [ "$(job_state office "$id")" = completed ] || fail "job $id is $(job_state office "$id"), not completed"
    received office > "$work/received.pcl"
    cmp "$work/expected-big.pcl" "$work/received.pcl" || fail "the job did not arrive whole after the paper came"
    ;;

  delivery)
    # A slow printer that sends an unsolicited status block during the job
    # (office), or a flood of them (flood): the job arrives whole either way,
    # and is completed only then.
    pjl=$build/printer/tests/tarn_test_pjl_printer
    printer_program=$pjl add_raw_printer office --slow --ustatus-every 150000
    printer_program=$pjl add_raw_printer flood --slow --ustatus-every 2048
    note_copies "$work/files/note.txt" 11
    expected_stream "$work/expected.pcl" "long" 1 "" "$work/files/note.txt"
    for name in office flood; do
      id=$(print_job "$name" "$work/files/note.txt" "long")
      wait_for_jobs "$name" 120
      [ "$(job_state "$name" "$id")" = completed ] || fail "the job on $name is $(job_state "$name" "$id")"
      received "$name" > "$work/received-$name.pcl"
      cmp "$work/expected.pcl" "$work/received-$name.pcl" ||
        fail "$name took $(wc -c < "$work/received-$name.pcl") of $(wc -c < "$work/expected.pcl") bytes"
    done
    ;;

  stuck)
    # A printer that takes nothing: the job stays processing, whatever fits
    # into the connection's buffers, and a cancel ends it within seconds.
    printer_program=$build/printer/tests/tarn_test_pjl_printer add_raw_printer office --never-read
    note_copies "$work/files/note.txt" 11
    id=$(print_job office "$work/files/note.txt" "stuck")
    sleep 3
    [ "$(job_state office "$id")" = processing ] ||
      fail "the job is $(job_state office "$id") though the printer read nothing: $(job_message "$id")"
    app cancel -d office -j "$id" > /dev/null || fail "the job could not be cancelled"
    wait_until 15 job_is office "$id" canceled || fail "the cancelled job is $(job_state office "$id") after 15 seconds"
    # The same for a raster document of many pages, printed from its spool file.
    pages=$build/printer/tests/tarn_test_raster_pages
    "$pages" pwg "$work/files/page.pwg" || fail "cannot write the PWG page"
    cp "$work/files/page.pwg" "$work/files/pages.pwg"
    for _ in $(seq 29); do tail -c +5 "$work/files/page.pwg" >> "$work/files/pages.pwg"; done
    id=$(format=image/pwg-raster print_job office "$work/files/pages.pwg" "stuck raster")
    wait_until 20 job_is office "$id" processing || fail "the raster job is $(job_state office "$id"), not processing"
    sleep 2
    [ "$(job_state office "$id")" = processing ] ||
      fail "the raster job is $(job_state office "$id") though the printer read nothing: $(job_message "$id")"
    app cancel -d office -j "$id" > /dev/null || fail "the raster job could not be cancelled"
    wait_until 15 job_is office "$id" canceled || fail "the cancelled raster job is $(job_state office "$id") after 15 seconds"
    ;;

  hangup)
    # The printer hangs up in the middle of the job: the job is aborted and
    # says so. On office the job is far larger than the connection's
    # buffers (a write fails); on small it fits in them whole, so that the
    # hang-up comes while the server waits for the printer to take the rest.
    for row in "office 11" "small 7"; do
      read -r name doublings <<< "$row"
      printer_program=$build/printer/tests/tarn_test_pjl_printer add_raw_printer "$name" --hang-up-after 20000
      note_copies "$work/files/note-$name.txt" "$doublings"
      id=$(print_job "$name" "$work/files/note-$name.txt" "cut")
      wait_for_jobs "$name" 60
      [ "$(job_state "$name" "$id")" = aborted ] || fail "$name: the job is $(job_state "$name" "$id") after the printer hung up"
      message=$(job_message "$id" "$name")
      echo "$message" | grep -q "closed the connection" || fail "$name: the job's message is \"$message\""
    done
    ;;

  stop)
    # SIGTERM while the printer reads nothing: the server ends within 10
    # seconds, and after the next start the job prints whole.
    # The job is far larger than the connection's buffers: its write waits.
    printer_program=$build/printer/tests/tarn_test_pjl_printer add_raw_printer office --never-read
    big_note "$work/files/note.txt"
    expected_stream "$work/expected.pcl" "stopped" 1 "" "$work/files/note.txt"
    id=$(print_job office "$work/files/note.txt" "stopped")
    wait_until 20 job_is office "$id" processing || fail "the job is $(job_state office "$id"), not processing"
    sleep 1
    kill -TERM "$app_pid"
    wait_until 10 bash -c "! kill -0 $app_pid 2> /dev/null" || fail "the server did not end within 10 seconds of SIGTERM"
    wait "$app_pid" 2> /dev/null
    app_pid=""
    touch "$work/raw-office/resume"
    launch_app
    wait_for_jobs office 60
    [ "$(job_state office "$id")" = completed ] || fail "the stopped job is $(job_state office "$id") after the restart"
    received office > "$work/received.pcl"
    [ "$(occurrences "$work/expected.pcl" "$work/received.pcl")" -ge 1 ] || fail "the stopped job was not printed whole after the restart"
    ;;

  crash)
    # kill -9 while a job is processing (and a second one waits, and a
    # phone's raster job after it): after the restart all print whole, the
    # first again from its start.
    printer_program=$build/printer/tests/tarn_test_pjl_printer add_raw_printer office --never-read
    big_note "$work/files/note.txt"
    expected_stream "$work/expected-1.pcl" "first" 1 "" "$work/files/note.txt"
    expected_stream "$work/expected-2.pcl" "second" 1 "" "$work/files/note.txt"
    first=$(print_job office "$work/files/note.txt" "first")
    wait_until 20 job_is office "$first" processing || fail "the first job is $(job_state office "$first"), not processing"
    second=$(print_job office "$work/files/note.txt" "second")
    "$build/printer/tests/tarn_test_raster_pages" pwg "$work/files/page.pwg" || fail "cannot write the PWG page"
    third=$(format=image/pwg-raster print_job office "$work/files/page.pwg" "third")
    # The state file has the first job as processing, and the second with
    # its document: a job the server was killed under before its document
    # was kept is rightly aborted after the restart. (PAPPL saves its state
    # when a connection wakes its main loop.)
    saved_processing() {
      app jobs -d office > /dev/null 2>&1
      grep -E "^Job .* id=\"$first\"" "$work/config/tarn-printer.state" 2> /dev/null | grep -q ' state="5"' &&
        grep -E "^Job .* id=\"$second\"" "$work/config/tarn-printer.state" 2> /dev/null | grep -q ' filename="' &&
        grep -E "^Job .* id=\"$third\"" "$work/config/tarn-printer.state" 2> /dev/null | grep -q ' filename="'
    }
    wait_until 20 saved_processing ||
      fail "the state file never had the job as processing: $(grep '^Job' "$work/config/tarn-printer.state")"
    kill -KILL "$app_pid"
    wait "$app_pid" 2> /dev/null
    app_pid=""
    touch "$work/raw-office/resume"
    launch_app
    wait_for_jobs office 60
    [ "$(job_state office "$first")" = completed ] || fail "the interrupted job is $(job_state office "$first") after the restart"
    [ "$(job_state office "$second")" = completed ] ||
      fail "the waiting job is $(job_state office "$second") after the restart: $(job_message "$second" office)"
    received office > "$work/received.pcl"
    [ "$(occurrences "$work/expected-1.pcl" "$work/received.pcl")" -ge 1 ] || fail "the interrupted job was not printed whole"
    [ "$(occurrences "$work/expected-2.pcl" "$work/received.pcl")" -eq 1 ] || fail "the waiting job was not printed once"
    [ "$(job_state office "$third")" = completed ] ||
      fail "the waiting raster job is $(job_state office "$third") after the restart: $(job_message "$third" office)"
    [ "$(grep -ac 'JOB NAME="third"' "$work/received.pcl")" -eq 1 ] && grep -aq 'EOJ NAME="third"' "$work/received.pcl" ||
      fail "the waiting raster job was not printed once"
    ;;

  lifetime)
    # Printers that answer a status query after 1.5 seconds: one is deleted
    # while the server waits for its answer, then the server is shut down
    # while it waits for the other's. Nothing of PAPPL's is touched after it
    # is gone: the server ends of itself, with no error found.
    pjl=$build/printer/tests/tarn_test_pjl_printer
    printer_program=$pjl add_raw_printer office --answer-after 1500
    wait_until 60 test -e "$work/raw-office/asked" || fail "the printer was never asked for its status"
    {
      ipp_operation Delete-Printer
      echo '  ATTR uri system-uri $uri'
      echo "  ATTR integer printer-id 1"  # the first printer of a new server
      echo '  STATUS successful-ok'
      echo '}'
    } > "$work/delete.test"
    ipptool -T 30 -t "ipp://localhost:$port/ipp/system" "$work/delete.test" > "$work/delete.out" 2>&1 ||
      fail "the printer could not be deleted: $(cat "$work/delete.out")"
    sleep 3
    printer_program=$pjl add_raw_printer hall --answer-after 1500
    wait_until 60 test -e "$work/raw-hall/asked" || fail "the second printer was never asked for its status"
    # (The sub-command's own exit status is left aside: in the sanitizer
    # build it reports what PAPPL's client side leaks.)
    app shutdown > /dev/null 2>&1
    wait_until 90 bash -c "! kill -0 $app_pid 2> /dev/null" || fail "the server did not end after the shutdown"
    wait "$app_pid"
    status=$?
    app_pid=""
    if [ ${#app_wrapper[@]} -gt 0 ]; then
      [ "$status" -eq 0 ] || fail "the server ended with status $status: $(tail -n 40 "$work/server.out")"
    else
      # The sanitizer build: a fault of memory or threads is an error of its
      # own; leaks of PAPPL's at the end are not this test's.
      ! grep -qE "ERROR: (AddressSanitizer|ThreadSanitizer)|runtime error" "$work/server.out" ||
        fail "the sanitizer found a fault: $(grep -A 12 ERROR "$work/server.out" | head -n 40)"
    fi
    ;;

  stall)
    # 100 clients send half a Print-Job request and stop: they are dropped
    # (their connections closed) once silent for the time-out, and the
    # server's threads stay bounded meanwhile; a whole job prints after.
    add_raw_printer office
    russian_text > "$work/files/note.txt"
    python3 - "$port" 100 > "$work/stall.out" 2>&1 <<'PYTHON' &
import socket, sys, time
port, total = int(sys.argv[1]), int(sys.argv[2])
clients = []
for _ in range(total):
    client = socket.create_connection(("127.0.0.1", port))
    client.sendall(b"POST /ipp/print/office HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/ipp\r\n"
                   b"Content-Length: 1000\r\n\r\n\x02\x00\x00\x02")
    client.setblocking(False)
    clients.append(client)
print("sent", flush=True)
closed, start = set(), time.time()
while len(closed) < total and time.time() - start < 60:
    for number, client in enumerate(clients):
        if number in closed:
            continue
        try:
            if client.recv(4096) == b"":
                closed.add(number)
        except BlockingIOError:
            pass
        except OSError:
            closed.add(number)
    time.sleep(0.1)
print("closed", len(closed), flush=True)
PYTHON
    stall_pid=$!
    wait_until 20 grep -q sent "$work/stall.out" || fail "the stalling clients could not connect: $(cat "$work/stall.out")"
    sleep 1
    threads=$(ls "/proc/$app_pid/task" | wc -l)
    [ "$threads" -le 90 ] || fail "the server runs $threads threads for 100 stalled clients"
    wait "$stall_pid"
    grep -qx "closed 100" "$work/stall.out" || fail "the stalled clients were not all dropped: $(cat "$work/stall.out")"
    id=$(print_job office "$work/files/note.txt" "after")
    wait_for_jobs office 60
    [ "$(job_state office "$id")" = completed ] || fail "the job after the stalled clients is $(job_state office "$id")"
    ;;

  web)
    add_raw_printer office
    page=$(curl_page "/")
    echo "$page" | grep -q "office" || fail "the web page does not name the printer"
    page=$(curl_page "/office")
    echo "$page" | grep -q "tarn PCL laser printer 300 dpi" || fail "the printer's page does not name its driver"
    ;;

  counts)
    add_raw_printer office
    printf 'Одна страница.\n' > "$work/files/one.txt"
    russian_text > "$work/files/two.txt"
    "$build/printer/tests/tarn_test_raster_pages" pwg "$work/files/page.pwg" || fail "cannot write the PWG page"
    "$build/printer/tests/tarn_test_raster_pages" jpeg "$work/files/block.jpg" || fail "cannot write the JPEG picture"
    # Each row: the document, its format, the job's attributes, and the
    # sheets the printer prints, which the job must report as its impressions.
    rows=(
      "one.txt|text/plain||1"
      "one.txt|text/plain|integer:copies 2|2"
      "two.txt|text/plain||2"
      "two.txt|text/plain|integer:copies 3|6"
      "page.pwg|image/pwg-raster||1"
      "page.pwg|image/pwg-raster|integer:copies 2|2"
      "block.jpg|image/jpeg||1"
    )
    total=0
    for row in "${rows[@]}"; do
      IFS='|' read -r file row_format attribute sheets <<< "$row"
      id=$(format=$row_format print_job office "$work/files/$file" "Count" ${attribute:+"$attribute"})
      [ -n "$id" ] || fail "no job id for $row"
      wait_for_jobs office 60
      [ "$(job_state office "$id")" = completed ] || fail "the job $row ended $(job_state office "$id")"
      ipptool -T 10 -tv "$(printer_uri office)/$id" get-job-attributes.test > "$work/job.out" 2>&1
      counted=$(sed -n 's/.*job-impressions-completed (integer) = //p' "$work/job.out")
      [ "$counted" = "$sheets" ] || fail "the job $row printed $sheets sheets but reports $counted"
      total=$((total + sheets))
    done
    {
      ipp_operation Get-Printer-Attributes
      echo '  ATTR uri printer-uri $uri'
      echo '  ATTR keyword requested-attributes printer-impressions-completed'
      echo '  STATUS successful-ok'
      echo '}'
    } > "$work/impressions.test"
    ipptool -T 10 -tv "$(printer_uri office)" "$work/impressions.test" > "$work/printer.out" 2>&1
    grep -q "printer-impressions-completed (integer) = $total\$" "$work/printer.out" ||
      fail "the printer reports $(grep printer-impressions-completed "$work/printer.out"), not $total sheets"
    ;;

  identify)
    add_raw_printer office
    status_asked() { ls "$work/raw-office"/job-*.bin > /dev/null 2>&1; }
    wait_until 20 status_asked || fail "the printer was never asked for its status"
    rm -f "$work/raw-office"/job-*.bin
    # The message, made printable and cut to the panel's 16 characters, is
    # the printer's ready message; the request succeeds.
    {
      ipp_operation Identify-Printer
      echo '  ATTR uri printer-uri $uri'
      echo '  ATTR keyword identify-actions display'
      echo '  ATTR text message "Room 4 \"east\" printer"'
      echo '  STATUS successful-ok'
      echo '}'
    } > "$work/identify.test"
    ipptool -T 10 -t "$(printer_uri office)" "$work/identify.test" > "$work/identify.out" 2>&1 ||
      fail "Identify-Printer failed: $(cat "$work/identify.out")"
    printf '\033%%-12345X@PJL RDYMSG DISPLAY="Room 4 east prin"\r\n\033%%-12345X' > "$work/expected.pjl"
    shown() { cat "$work/raw-office"/job-*.bin 2> /dev/null | cmp -s - "$work/expected.pjl"; }
    wait_until 20 shown || fail "the panel message is not what the printer got: $(cat "$work/raw-office"/job-*.bin | od -c | head)"
    # Requests in a row from anyone on the network show one message: the
    # printer's connection is not theirs to keep busy.
    for _ in 1 2 3; do
      ipptool -T 10 -t "$(printer_uri office)" "$work/identify.test" > "$work/identify.out" 2>&1 ||
        fail "Identify-Printer failed: $(cat "$work/identify.out")"
    done
    sleep 1
    shown || fail "identify requests in a row reached the printer: $(cat "$work/raw-office"/job-*.bin | od -c | head)"
    ipptool -T 10 -tv "$(printer_uri office)" get-printer-attributes.test > "$work/printer.out" 2>&1
    grep -q 'identify-actions-supported (keyword) = display$' "$work/printer.out" ||
      fail "identify-actions-supported is not display: $(grep identify-actions "$work/printer.out")"
    ;;

  ppd)
    command -v driverless > /dev/null || skip "driverless is not installed (Debian package cups-filters)"
    command -v cupstestppd > /dev/null || skip "cupstestppd is not installed (Debian package cups-client)"
    add_raw_printer office
    driverless "$(printer_uri office)" > "$work/office.ppd" 2> "$work/driverless.out" ||
      fail "driverless cannot make a PPD: $(cat "$work/driverless.out")"
    cupstestppd "$work/office.ppd" > "$work/cupstestppd.out" 2>&1 ||
      fail "the driverless PPD fails cupstestppd: $(grep -v PASS "$work/cupstestppd.out" | head -n 20)"
    grep -q '^\*ModelName: "tarn PCL laser printer 300 dpi"' "$work/office.ppd" ||
      fail "the PPD names another model: $(grep ModelName "$work/office.ppd")"
    ;;

  formats)
    # A document of a format the printer does not print is refused at the
    # request, with what the printer takes: no job is made and nothing
    # reaches the printer. The requests go on one connection, which stays
    # in step: each gets one answer.
    add_raw_printer office
    printf '%%PDF-1.4\n%%\n1 0 obj << >> endobj\ntrailer << >>\n%%%%EOF\n' > "$work/files/doc.pdf"
    printf '%%!PS-Adobe-3.0\nshowpage\n' > "$work/files/doc.ps"
    printf '\033E\033&l0OHello\f\033E' > "$work/files/doc.pcl"
    printf 'AB\000\001\002CD' > "$work/files/doc.bin"
    printf 'Текст после отказов.\n' > "$work/files/after.txt"
    "$build/printer/tests/tarn_test_raster_pages" pwg "$work/files/after.pwg" || fail "cannot write the PWG page"
    takes="it takes image/pwg-raster, image/urf, text/plain, image/jpeg, image/png"
    refusal() { # OPERATION FILE FORMAT MESSAGE
      ipp_operation "$1" "$1 of $2 as $3"
      echo '  ATTR uri printer-uri $uri'
      echo '  ATTR name requesting-user-name tester'
      [ "$1" = Send-Document ] && echo '  ATTR integer job-id $job-id' && echo '  ATTR boolean last-document true'
      echo "  ATTR mimeMediaType document-format $3"
      [ "$1" = Validate-Job ] || echo "  FILE $work/files/$2"
      echo '  STATUS client-error-document-format-not-supported'
      echo "  EXPECT status-message OF-TYPE text WITH-VALUE \"/^$4; ${takes//\//.}\$/\""
      echo "  EXPECT document-format IN-GROUP unsupported-attributes-tag WITH-VALUE \"$3\""
      echo '  EXPECT !job-id'
      echo '}'
    }
    {
      refusal Print-Job doc.pdf application/pdf "The printer does not take application/pdf documents"
      refusal Print-Job doc.ps application/postscript "The printer does not take application/postscript documents"
      refusal Print-Job doc.pcl application/vnd.hp-PCL "The printer does not take application/vnd.hp-PCL documents"
      refusal Print-Job doc.pdf application/octet-stream "The printer does not take application/pdf documents"
      refusal Print-Job doc.bin application/octet-stream "The printer cannot tell what kind of document this is"
      refusal Validate-Job doc.pdf application/pdf "The printer does not take application/pdf documents"
      # A job made first, whose document is then refused: the job waits
      # for a document it takes, and nothing is sent.
      ipp_operation Create-Job "Create-Job for a document"
      echo '  ATTR uri printer-uri $uri'
      echo '  ATTR name requesting-user-name tester'
      echo '  ATTR name job-name "Later"'
      echo '  STATUS successful-ok'
      echo '  EXPECT job-id OF-TYPE integer'
      echo '}'
      refusal Send-Document doc.pdf application/pdf "The printer does not take application/pdf documents"
      ipp_operation Get-Job-Attributes "The job is still there after the refusal"
      echo '  ATTR uri printer-uri $uri'
      echo '  ATTR integer job-id $job-id'
      echo '  ATTR name requesting-user-name tester'
      echo '  STATUS successful-ok'
      echo '  EXPECT job-state WITH-VALUE 3,4'
      echo '}'
      ipp_operation Cancel-Job "Cancel the job without a document"
      echo '  ATTR uri printer-uri $uri'
      echo '  ATTR integer job-id $job-id'
      echo '  ATTR name requesting-user-name tester'
      echo '  STATUS successful-ok'
      echo '}'
    } > "$work/refusals.test"
    ipptool -T 20 -tv "$(printer_uri office)" "$work/refusals.test" > "$work/refusals.out" 2>&1 ||
      fail "the refusals were not as they should be: $(grep -E 'FAIL|EXPECTED|GOT|status-message' "$work/refusals.out")"
    # A client that names the format the printer would detect, as PAPPL
    # would take it from the request: the document is still refused.
    answer=$(python3 "$here/ipp_request.py" "http://localhost:$port/ipp/print/office" print-job \
      operation:mime:document-format=application/pdf job:mime:document-format-detected=text/plain \
      job:mime:document-format-supplied=text/plain --file "$work/files/doc.pdf")
    [ "$answer" = "client-error-document-format-not-supported " ] || fail "a PDF said to be text was answered $answer"
    # The one job made (by Create-Job, then cancelled); none of a refused document.
    jobs=$(app jobs -d office)
    [ "$(grep -cE '^[0-9]+ ' <<< "$jobs")" -eq 1 ] && grep -qE '^[0-9]+ canceled ' <<< "$jobs" ||
      fail "a refused document made a job: $jobs"
    [ -z "$(received office)" ] || fail "bytes of a document the printer does not take reached it"
    # The printer prints what it takes, right after.
    text=$(print_job office "$work/files/after.txt" "After")
    pwg=$(format=image/pwg-raster print_job office "$work/files/after.pwg" "After raster")
    wait_for_jobs office 60
    for id in "$text" "$pwg"; do
      [ "$(job_state office "$id")" = completed ] || fail "job $id after the refusals ended $(job_state office "$id")"
    done
    expected_stream "$work/expected.pcl" "After" 1 "" "$work/files/after.txt"
    received office > "$work/received.pcl"
    [ "$(occurrences "$work/expected.pcl" "$work/received.pcl")" -eq 1 ] || fail "the text job after the refusals is not whole"
    grep -aq 'JOB NAME="After raster"' "$work/received.pcl" || fail "the raster job after the refusals did not arrive"
    ;;

  shutdown)
    # The server is asked to stop while it prints a job that the printer
    # takes only some seconds later: "shutdown" returns once the server has
    # finished that job and stopped, when its port no longer answers.
    add_raw_printer office --stall-after 65536
    big_note "$work/files/big.txt"
    touch "$work/raw-office/stall"
    id=$(print_job office "$work/files/big.txt" "big")
    wait_until 60 bash -c "ls '$work/raw-office'/stalled-* > /dev/null 2>&1" || fail "the printer never stalled"
    (sleep 3; rm -f "$work/raw-office/stall"; touch "$work/raw-office/resume") &
    printer_pids+=($!)
    app shutdown > "$work/shutdown.out" 2>&1 || fail "tarn-printer shutdown failed: $(cat "$work/shutdown.out")"
    curl_page / > /dev/null && fail "the server still answers when shutdown has returned"
    wait_until 10 bash -c "! kill -0 $app_pid 2> /dev/null" || fail "the server still runs when shutdown has returned"
    wait "$app_pid" 2> /dev/null
    app_pid=""
    ;;

  defaults)
    add_raw_printer office
    russian_text > "$work/files/note.txt"
    # set_defaults ATTRIBUTE...: Set-Printer-Attributes with those printer
    # attributes ("syntax:name value"); the status it got.
    set_defaults() {
      local test attribute
      test=$(mktemp "$work/set-XXXXXX.test") || fail "cannot make the Set-Printer-Attributes test file"
      {
        ipp_operation Set-Printer-Attributes
        echo '  ATTR uri printer-uri $uri'
        echo '  ATTR name requesting-user-name tester'
        echo '  GROUP printer-attributes-tag'
        for attribute in "$@"; do echo "  ATTR ${attribute%%:*} ${attribute#*:}"; done
        echo '}'
      } > "$test"
      ipptool -T 10 -tv "$(printer_uri office)" "$test" 2>&1 | sed -n 's/.*status-code = \([^ ]*\).*/\1/p' | head -n 1
    }
    # tarn's settings and standard ones (the paper, the orientation), stored
    # as the printer's defaults, reach a job that gives none of its own.
    status=$(set_defaults "keyword:tarn-font-default c" "text:tarn-line-spacing-default 1.5" \
      "boolean:tarn-page-numbers-default true" "integer:tarn-lines-per-page-default 40" \
      "keyword:media-default iso_a4_210x297mm" "enum:orientation-requested-default 4")
    [ "$status" = successful-ok ] || fail "valid defaults were not taken: $status"
    ipptool -T 10 -tv "$(printer_uri office)" "$work/get-all.test" > "$work/printer.out" 2>&1
    grep -q 'tarn-font-default (keyword) = c' "$work/printer.out" || fail "the font default does not read back"
    grep -q 'orientation-requested-default (enum) = landscape' "$work/printer.out" ||
      fail "the orientation default does not read back: $(grep orientation-requested-default "$work/printer.out")"
    grep -q 'tarn-font-supported (1setOf keyword) = a,b,c,d' "$work/printer.out" || fail "the font's choices went with the orientation"
    grep -q 'tarn-line-spacing-default (textWithoutLanguage) = 1.5' "$work/printer.out" ||
      fail "the line spacing default does not read back: $(grep line-spacing "$work/printer.out")"
    print_job office "$work/files/note.txt" "Defaults" > /dev/null
    wait_for_jobs office 60
    expected_stream "$work/expected.pcl" "Defaults" 1 \
      "TarnFont=C tarn-line-spacing=1.5 TarnPageNumbers=True tarn-lines-per-page=40 PageSize=A4 orientation-requested=4" \
      "$work/files/note.txt"
    received office > "$work/received.pcl"
    cmp "$work/expected.pcl" "$work/received.pcl" || fail "the job without settings did not print with the printer's defaults"
    # A default is checked as a job's value is: each of these is refused,
    # and nothing of the request is stored, the good value beside it neither.
    for bad in "keyword:tarn-font-default z" "integer:tarn-lines-per-page-default 9999" \
      "integer:number-up-default 7" "keyword:tarn-charset-default koi8-r" "text:tarn-line-spacing-default 1,5" \
      "integer:tarn-font-default 2" "enum:orientation-requested-default 5"; do
      status=$(set_defaults "boolean:tarn-wrap-default false" "$bad")
      [ "$status" = client-error-attributes-or-values-not-supported ] || fail "the default $bad was answered $status"
    done
    # The sub-command over the control socket is held to the same checks.
    app modify -d office -o tarn-font-default=z > "$work/modify.out" 2>&1 && fail "modify took the font z"
    # The line spacing's limit follows the font the printer will have.
    status=$(set_defaults "text:tarn-line-spacing-default 800")
    [ "$status" = client-error-attributes-or-values-not-supported ] || fail "800 with font c was answered $status"
    ipptool -T 10 -tv "$(printer_uri office)" "$work/get-all.test" > "$work/printer.out" 2>&1
    grep -q 'tarn-font-default (keyword) = c$' "$work/printer.out" || fail "a refused default changed the font"
    grep -q 'tarn-wrap-default (boolean) = true$' "$work/printer.out" || fail "a refused request changed the wrapping"
    grep -q 'tarn-line-spacing-default (textWithoutLanguage) = 1.5$' "$work/printer.out" ||
      fail "a refused request changed the line spacing"
    # A job's own value wins over the default.
    rm -f "$work/raw-office"/job-*.bin
    print_job office "$work/files/note.txt" "Own" "keyword:tarn-font b" "boolean:tarn-page-numbers false" > /dev/null
    wait_for_jobs office 60
    expected_stream "$work/expected.pcl" "Own" 1 \
      "TarnFont=B tarn-line-spacing=1.5 TarnPageNumbers=False tarn-lines-per-page=40 PageSize=A4 orientation-requested=4" \
      "$work/files/note.txt"
    received office > "$work/received.pcl"
    cmp "$work/expected.pcl" "$work/received.pcl" || fail "the job's own font did not win over the default"
    # The defaults are kept across a restart, each with its syntax.
    restart_app
    ipptool -T 10 -tv "$(printer_uri office)" "$work/get-all.test" > "$work/printer.out" 2>&1
    for kept in 'tarn-font-default (keyword) = c' 'tarn-line-spacing-default (textWithoutLanguage) = 1.5' \
      'tarn-page-numbers-default (boolean) = true' 'tarn-lines-per-page-default (integer) = 40' \
      'orientation-requested-default (enum) = landscape' 'media-default (keyword) = iso_a4_210x297mm'; do
      grep -qF "$kept" "$work/printer.out" || fail "after the restart the printer has not $kept"
    done
    ;;

  state)
    command -v python3 > /dev/null || skip "python3 is not installed"
    add_raw_printer office
    # A listener where the planted printers would point: nothing may ever connect to it.
    mkdir -p "$work/raw-trap"
    "$raw_printer" "$work/raw-trap" > "$work/raw-trap.out" 2>&1 &
    printer_pids+=($!)
    wait_until 10 test -s "$work/raw-trap/port" || fail "the trap printer did not start"
    trap_uri=socket://127.0.0.1:$(cat "$work/raw-trap/port")
    russian_text > "$work/files/note.txt"
    request() { python3 "$here/ipp_request.py" "http://localhost:$port/ipp/print/office" "$@"; }
    # Each string a client sends that the state file keeps, made to close the
    # line it is written on and open a printer of its own; and a name longer
    # than the loader's line, which would cut it in two.
    plant() { printf '%s\n</Printer>\n<Printer id=%s name=%s did=x uri=%s driver=tarn_300>\n</Printer>\n' "$1" "$2" "$3" "$trap_uri"; }
    long_name=$(printf 'L%.0s' $(seq 2100))
    submit() {
      local answer
      answer=$(request print-job --file "$work/files/note.txt" operation:mime:document-format=text/plain "$@") ||
        fail "the hostile Print-Job could not be sent"
      case $answer in successful-ok*) ;; *) fail "the hostile Print-Job was refused: $answer" ;; esac
    }
    submit "operation:name:job-name=$(plant Report 7 planted-by-name)" operation:name:requesting-user-name=tester
    submit operation:name:job-name=Memo "operation:name:requesting-user-name=$(plant tester 8 planted-by-user)"
    submit "operation:name:job-name=Carriage\rreturn" "operation:name:document-name=$(plant Doc 9 planted-by-document)"
    submit "operation:name:job-name=$long_name" operation:name:requesting-user-name=tester
    # Quotes, a backslash, a tab and Cyrillic are kept as they are.
    submit 'operation:name:job-name=Отчёт "Q1" \\ итог\tчерновик' operation:name:requesting-user-name=tester
    # PAPPL 1.3.1 keeps printer-location sent over IPP as the geo-location,
    # which it takes when it opens with a "geo:" position.
    answer=$(request set-printer-attributes "printer:uri:printer-geo-location=$(plant geo:55.75,37.62 10 planted-by-location)")
    case $answer in successful-ok*) ;; *) fail "the geo-location was not taken: $answer" ;; esac
    wait_for_jobs office 60
    # A held job keeps its own attributes across the restart (PAPPL's job
    # attribute file beside the state).
    held=$(print_job office "$work/files/note.txt" "Held" "keyword:job-hold-until indefinite" "keyword:tarn-font c")
    job_is_held() { [ "$(job_state office "$held")" = pending-held ]; }
    wait_until 10 job_is_held || fail "the job is $(job_state office "$held"), not held"
    # A printer added after them must come back too.
    add_raw_printer back
    # The server, with a job waiting, would wait for it on SIGTERM: it stops
    # as on a crash, once it has saved all of it.
    # (The server saves when a connection wakes it after a change.)
    saved() { curl_page / > /dev/null; grep -qE "^Job .* id=\"$held\"" "$work/config/tarn-printer.state" && grep -q 'name="back"' "$work/config/tarn-printer.state"; }
    wait_until 20 saved || fail "the state was not saved"
    restart_app KILL
    printers=$(app printers 2> /dev/null | sort | tr '\n' ' ')
    [ "$printers" = "back office " ] || fail "after the restart the printers are: $printers"
    # The values read back: as sent where they could be kept, line breaks as spaces.
    ipptool -T 10 -tv "$(printer_uri office)" get-jobs.test > /dev/null 2>&1
    names=$(for id in 1 2 3 4 5; do
      ipptool -T 10 -tv "$(printer_uri office)/$id" get-job-attributes.test 2> /dev/null |
        sed -n 's/^ *job-name (nameWithoutLanguage) = //p; s/^ *job-originating-user-name (nameWithoutLanguage) = //p' |
        tr '\n' '|'
      echo
    done)
    long_kept=$(printf 'L%.0s' $(seq 255))
    expected="Report </Printer> <Printer id=7 name=planted-by-name did=x uri=$trap_uri driver=tarn_300> </Printer>|tester|
Memo|tester </Printer> <Printer id=8 name=planted-by-user did=x uri=$trap_uri driver=tarn_300> </Printer>|
Carriage return|guest|
$long_kept|tester|
Отчёт \\\"Q1\\\" \\\\ итог	черновик|tester|"
    # (ipptool shows a quote as \" and a backslash as \\.)
    [ "$names" = "$expected" ] || fail "the jobs' names read back as
$names
not
$expected"
    # ipptool rightly faults the URI with spaces in the answer: its verdict is left out.
    ipptool -T 10 -tv "$(printer_uri office)" "$work/get-all.test" > "$work/printer.out" 2>&1
    grep -qF "printer-geo-location (uri) = geo:55.75,37.62 </Printer> <Printer id=10 name=planted-by-location did=x uri=$trap_uri driver=tarn_300> </Printer>" "$work/printer.out" ||
      fail "the geo-location did not read back: $(grep printer-geo-location "$work/printer.out")"
    # The held job, released, prints with its own font.
    rm -f "$work/raw-office"/job-*.bin
    [ "$(job_state office "$held")" = pending-held ] || fail "the held job is $(job_state office "$held") after the restart"
    release_job office "$held"
    wait_for_jobs office 60
    expected_stream "$work/expected.pcl" "Held" 1 "TarnFont=C" "$work/files/note.txt"
    received office > "$work/received.pcl"
    cmp "$work/expected.pcl" "$work/received.pcl" || fail "the held job did not print as sent after the restart"
    # Nothing connected to the planted address; the status watch had the time to.
    sleep 4
    ls "$work/raw-trap"/job-*.bin > /dev/null 2>&1 && fail "something connected to the planted printer's address"
    ;;

  webform)
    add_raw_printer office
    russian_text > "$work/files/note.txt"
    # post_settings FIELD=VALUE...: the settings form sent as a browser sends
    # it, with the page's own form key; prints the answer page's banner.
    post_settings() {
      local session field fields=()
      session=$(curl_page /office/printing | sed -n 's/.*name="session" value="\([^"]*\)".*/\1/p' | head -n 1)
      [ -n "$session" ] || fail "the settings page has no form key"
      for field in "$@"; do fields+=(--data-urlencode "$field"); done
      curl -s -f --max-time 10 --data-urlencode "session=$session" "${fields[@]}" "http://localhost:$port/office/printing" |
        sed -n 's/.*<div class="banner">\(.*\)<\/div>.*/\1/p'
    }
    # Each row: a form with one bad value, and the refusal it must give.
    # Nothing of a refused form is stored, the good values with it neither.
    rows=(
      'tarn-font=z|Unsupported value &quot;z&quot; for tarn-font: use a, b, c or d. Nothing was changed.'
      'tarn-lines-per-page=9999|Unsupported value &quot;9999&quot; for tarn-lines-per-page: use 0 to 200. Nothing was changed.'
      'number-up=7|Unsupported value &quot;7&quot; for number-up: use 1 to 2. Nothing was changed.'
      'tarn-charset=koi8-r|Unsupported value &quot;koi8-r&quot; for tarn-charset: use auto, utf-8 or cp866. Nothing was changed.'
      'tarn-line-spacing=1,5|Unsupported value &quot;1,5&quot; for tarn-line-spacing: use a number from 0 up (digits and a point), the line height times it at most 32767 dots. Nothing was changed.'
      'print-quality=best|Unsupported value for print-quality: use draft, normal or high. Nothing was changed.'
      'orientation-requested=5|Unsupported value for orientation-requested: use 3 (portrait), 4 (landscape) or 7 (none). Nothing was changed.'
    )
    for row in "${rows[@]}"; do
      form=${row%%|*} expected=${row#*|}
      banner=$(post_settings tarn-font=b tarn-wrap=true "$form")
      [ "$banner" = "$expected" ] || fail "the form with $form answered \"$banner\", not \"$expected\""
    done
    # A line break in the text setting is refused like any other bad value.
    banner=$(post_settings "tarn-line-spacing=$(printf '1\n<Printer id=9>')")
    case $banner in "Unsupported value &quot;1?&lt;Printer id=9>&quot; for tarn-line-spacing:"*) ;;
      *) fail "the line spacing with a line feed answered \"$banner\"" ;; esac
    ipptool -T 10 -tv "$(printer_uri office)" "$work/get-all.test" > "$work/printer.out" 2>&1
    grep -q 'tarn-font-default (keyword) = a$' "$work/printer.out" || fail "a refused form changed the font"
    grep -q 'tarn-wrap-default (boolean) = true$' "$work/printer.out" || fail "a refused form changed the wrapping"
    # A good form is stored whole: the clear checkbox too, the line spacing as text.
    banner=$(post_settings tarn-font=d tarn-charset=cp866 tarn-lines-per-page=50 tarn-line-spacing=2.5 \
      tarn-first-page=3 number-up=1 tarn-page-numbers=true print-quality=draft orientation-requested=4)
    [ "$banner" = "Changes saved." ] || fail "the good form answered \"$banner\""
    page=$(curl_page /office/printing)
    for shown in '<option value="d" selected>D</option>' '<option value="cp866" selected>CP866</option>' \
      'name="tarn-lines-per-page" min="0" max="200" value="50"' 'name="tarn-line-spacing" maxlength="58" value="2.5"' \
      'name="tarn-page-numbers" value="true" checked' 'name="print-quality" value="draft" checked' \
      '<option value="4" selected>Landscape</option>'; do
      grep -qF "$shown" <<< "$page" || fail "the page does not show $shown"
    done
    grep -qF 'name="tarn-wrap" value="true">' <<< "$page" || fail "the clear wrap checkbox was not stored"
    print_job office "$work/files/note.txt" "Form" > /dev/null
    wait_for_jobs office 60
    expected_stream "$work/expected.pcl" "Form" 1 \
      "TarnFont=D TarnCharset=CP866 tarn-lines-per-page=50 tarn-line-spacing=2.5 tarn-first-page=3 TarnPageNumbers=True wrap=false orientation-requested=4" \
      "$work/files/note.txt"
    received office > "$work/received.pcl"
    cmp "$work/expected.pcl" "$work/received.pcl" || fail "the job did not print with the form's defaults"
    ;;

  browser)
    chromium=$(command -v chromium) || skip "chromium is not installed (Debian package chromium)"
    command -v python3 > /dev/null || skip "python3 is not installed"
    add_raw_printer office
    russian_text > "$work/files/note.txt"
    # The screenshots stay in the build tree, for a look after the run.
    shots=$build/printer/tests/artefacts/browser
    rm -rf "$shots"
    mkdir -p "$shots" "$work/profile"
    python3 "$here/browser_settings.py" "$chromium" "http://localhost:$port/office/printing" "$shots" \
      "$work/profile" tarn-font c > "$work/browser.json" 2> "$work/browser.err" ||
      fail "the browser could not change the font: $(cat "$work/browser.err") $(tail -n 5 "$work/profile/chromium.log")"
    # field NAME WHEN: the page's control of that setting, as JSON.
    field() { python3 -c 'import json, sys; page = json.load(open(sys.argv[1]));
print(json.dumps(next((f for f in page[sys.argv[3]] if f["name"] == sys.argv[2]), None), sort_keys=True))' \
      "$work/browser.json" "$1" "$2"; }
    # Each of tarn's settings with its real choices and its current default.
    rows=(
      'tarn-font|before|{"choices": ["a", "b", "c", "d"], "kind": "select", "max": "", "min": "", "name": "tarn-font", "value": "a"}'
      'tarn-charset|before|{"choices": ["auto", "utf-8", "cp866"], "kind": "select", "max": "", "min": "", "name": "tarn-charset", "value": "auto"}'
      'tarn-page-numbers|before|{"choices": [], "kind": "checkbox", "max": "", "min": "", "name": "tarn-page-numbers", "value": "false"}'
      'tarn-lines-per-page|before|{"choices": [], "kind": "number", "max": "200", "min": "0", "name": "tarn-lines-per-page", "value": "0"}'
      'tarn-line-spacing|before|{"choices": [], "kind": "text", "max": "", "min": "", "name": "tarn-line-spacing", "value": "0"}'
      'tarn-first-page|before|{"choices": [], "kind": "number", "max": "32767", "min": "0", "name": "tarn-first-page", "value": "0"}'
      'tarn-wrap|before|{"choices": [], "kind": "checkbox", "max": "", "min": "", "name": "tarn-wrap", "value": "true"}'
      'number-up|before|{"choices": [], "kind": "number", "max": "2", "min": "1", "name": "number-up", "value": "1"}'
      'tarn-font|after|{"choices": ["a", "b", "c", "d"], "kind": "select", "max": "", "min": "", "name": "tarn-font", "value": "c"}'
      'tarn-wrap|after|{"choices": [], "kind": "checkbox", "max": "", "min": "", "name": "tarn-wrap", "value": "true"}'
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r name when expected <<< "$row"
      [ "$(field "$name" "$when")" = "$expected" ] || fail "the page shows $name $when the change as $(field "$name" "$when"), not $expected"
    done
    grep -q '"banner": "Changes saved."' "$work/browser.json" || fail "the page did not say the change was saved: $(cat "$work/browser.json")"
    for shot in 1-settings-page 2-changed 3-submitted; do
      [ -s "$shots/$shot.png" ] || fail "the browser took no screenshot $shot"
    done
    # The next job prints in the font chosen there.
    print_job office "$work/files/note.txt" "After the browser" > /dev/null
    wait_for_jobs office 60
    expected_stream "$work/expected.pcl" "After the browser" 1 "TarnFont=C" "$work/files/note.txt"
    received office > "$work/received.pcl"
    cmp "$work/expected.pcl" "$work/received.pcl" || fail "the job after the change in the browser is not in font C"
    ;;

  commands)
    add_raw_printer office
    add_raw_printer spare
    [ "$(app printers)" = "$(printf 'office\nspare')" ] || fail "printers lists: $(app printers)"
    # (drivers makes a system of its own: on the running server's port too.)
    app drivers -o server-port="$port" | grep -q '^tarn_300 ' || fail "drivers does not list tarn_300: $(app drivers -o server-port="$port")"
    app default -d spare || fail "default -d spare failed"
    [ "$(app default)" = spare ] || fail "the default printer is $(app default), not spare"
    # (PAPPL 1.3.1 drops printer-location and the like from the request:
    # they are set on the printer's web page.)
    app modify -d office -o tarn-font-default=c -o print-quality-default=high || fail "modify failed"
    ipptool -tv "$(printer_uri office)" get-printer-attributes.test > "$work/attributes.out"
    grep -q 'print-quality-default (enum) = high' "$work/attributes.out" || fail "modify did not set print-quality-default"
    app options -d office | grep -q 'media=' || fail "options does not list media: $(app options -d office)"
    app status | grep -q '^Running' || fail "status: $(app status)"
    app pause -d office || fail "pause failed"
    app status -d office | grep -q 'stopped' || fail "the paused printer is $(app status -d office)"
    # A paused printer keeps its jobs pending: one is cancelled, by id.
    russian_text > "$work/files/note.txt"
    waiting=$(app submit -d office -t waiting "$work/files/note.txt") || fail "submit failed"
    [ "${waiting%-*}" = office ] || fail "submit printed $waiting"
    [ "$(job_state office "${waiting##*-}")" = pending ] || fail "the job is $(job_state office "${waiting##*-}") on a paused printer"
    app cancel -d office -j "${waiting##*-}" || fail "cancel failed"
    [ "$(job_state office "${waiting##*-}")" = canceled ] || fail "the job is $(job_state office "${waiting##*-}") after cancel"
    app resume -d office || fail "resume failed"
    app status -d office | grep -q 'idle' || fail "the resumed printer is $(app status -d office)"
    # A job name that would retitle the terminal, colour it and forge a row.
    hostile=$'\e]0;owned\a\e[31mred\e[0m\n7 completed   root             forged\x9b2J'
    app submit -d office -t "$hostile" "$work/files/note.txt" > /dev/null || fail "submit of the hostile name failed"
    wait_for_jobs office 60
    app jobs -d office > "$work/jobs.out" || fail "jobs failed"
    [ "$(wc -l < "$work/jobs.out")" -eq 2 ] || fail "jobs shows $(wc -l < "$work/jobs.out") rows for 2 jobs: $(cat -v "$work/jobs.out")"
    LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f\x80-\x9f]' "$work/jobs.out" && fail "jobs prints control bytes: $(cat -v "$work/jobs.out")"
    grep -qF '\x1b]0;owned\x07\x1b[31mred\x1b[0m\x0a7 completed   root             forged\x9b2J' "$work/jobs.out" ||
      fail "the hostile name is not shown escaped: $(cat -v "$work/jobs.out")"
    # delete deletes, on the running server.
    app delete -d spare || fail "delete failed"
    [ "$(app printers)" = office ] || fail "after delete, printers lists: $(app printers)"
    curl_page /spare/ > /dev/null && fail "the deleted printer's page is still served"
    app delete -d spare 2> "$work/delete.err" && fail "a second delete of spare succeeded"
    grep -q 'no printer named spare' "$work/delete.err" || fail "delete of a missing printer says: $(cat "$work/delete.err")"
    app shutdown || fail "shutdown failed"
    # (The server ends when its main loop next looks; the test need not wait.)
    kill "$app_pid" 2> /dev/null
    wait "$app_pid" 2> /dev/null
    app_pid=""
    app jobs -d office 2> "$work/jobs.err" && fail "jobs without a server succeeded"
    grep -q 'server is not running' "$work/jobs.err" || fail "jobs without a server says: $(cat "$work/jobs.err")"
    ;;

  jobpage)
    # The Job Messages page: every job of the printer, newest first, with
    # the reason of an aborted one; what a client named is escaped.
    add_raw_printer office
    printer_program=$build/printer/tests/tarn_test_pjl_printer add_raw_printer small --hang-up-after 20000
    russian_text > "$work/files/note.txt"
    note_copies "$work/files/cut.txt" 7
    done_id=$(print_job office "$work/files/note.txt" "Done")
    wait_for_jobs office 30
    font_id=$(print_job office "$work/files/note.txt" "<script>alert(1)</script>" "keyword:tarn-font z")
    wait_for_jobs office 30
    cut_id=$(print_job small "$work/files/cut.txt" "cut & run")
    wait_for_jobs small 60
    # Each row exactly, the time of day left out.
    rows() { curl_page "$1" | grep '^ *<tr><td' | sed -E 's/^ +//; s/ at [0-9]{2}:[0-9]{2}:[0-9]{2}</ at T</'; }
    rows /office/job-messages > "$work/office.rows" || fail "the office's Job Messages page does not answer"
    printf '%s\n' \
      "<tr><td>$font_id</td><td>&lt;script>alert(1)&lt;/script></td><td>tester</td><td>0</td><td>Aborted at T</td><td>Unsupported value &quot;z&quot; for tarn-font: use a, b, c or d</td></tr>" \
      "<tr><td>$done_id</td><td>Done</td><td>tester</td><td>2</td><td>Completed at T</td><td>The end.</td></tr>" \
      > "$work/office.expected"
    diff "$work/office.expected" "$work/office.rows" > "$work/rows.diff" || fail "the office's jobs are listed so: $(cat "$work/rows.diff")"
    page_has /office/job-messages '<script>' && fail "the page has the job's name unescaped"
    # The ended jobs keep their messages across a restart, on the page and
    # in tarn-printer jobs.
    restart_app
    rows /office/job-messages > "$work/office.rows"
    diff "$work/office.expected" "$work/office.rows" > "$work/rows.diff" || fail "after a restart the office's jobs are listed so: $(cat "$work/rows.diff")"
    app jobs -d office > "$work/jobs.out"
    grep -A1 "^$font_id aborted " "$work/jobs.out" | grep -qF '    Unsupported value "z" for tarn-font: use a, b, c or d' ||
      fail "after a restart tarn-printer jobs lists: $(cat "$work/jobs.out")"
    rows /small/job-messages > "$work/small.rows"
    grep -qxE "<tr><td>$cut_id</td><td>cut &amp; run</td><td>tester</td><td>[0-9]+</td><td>Aborted at T</td><td>[^<]*closed the connection[^<]*</td></tr>" "$work/small.rows" ||
      fail "the job of the printer that hung up is listed so: $(cat "$work/small.rows")"
    # Linked from the printer's page and its Jobs page.
    for page in /office/ /office/jobs; do
      page_has "$page" 'href="/office/job-messages"' || fail "$page has no link to the Job Messages page"
    done
    # Read-only: a POST changes nothing and is refused.
    code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 --data-raw 'action=cancel-job' "http://localhost:$port/office/job-messages")
    [ "$code" = 405 ] || fail "a POST to the Job Messages page gets $code, not 405"
    # Twenty jobs to a page, the newest first: 22 jobs fill the first page and
    # two are on the second.
    for _ in $(seq 20); do print_job office "$work/files/note.txt" "Refused" "keyword:tarn-font z" > /dev/null; done
    wait_for_jobs office 60
    rows /office/job-messages | sed -E 's/^<tr><td>([0-9]+)<.*/\1/' > "$work/first.ids"
    rows "/office/job-messages?job-index=21" | sed -E 's/^<tr><td>([0-9]+)<.*/\1/' > "$work/second.ids"
    [ "$(wc -l < "$work/first.ids")" = 20 ] || fail "the first page lists $(wc -l < "$work/first.ids") jobs"
    sort -rn "$work/first.ids" | cmp -s - "$work/first.ids" || fail "the first page is not newest first: $(tr '\n' ' ' < "$work/first.ids")"
    [ "$(tr '\n' ' ' < "$work/second.ids")" = "$font_id $done_id " ] || fail "the second page lists $(tr '\n' ' ' < "$work/second.ids")"
    page_has /office/job-messages 'href="/office/job-messages?job-index=21"' || fail "the first page has no link to the second"
    # A deleted printer's page goes with it.
    app delete -d small || fail "delete failed"
    curl_page /small/job-messages > /dev/null && fail "the deleted printer's Job Messages page is still served"
    ;;

  requested)
    # tarn's own printer attributes (tarn-font-default, tarn-font-supported,
    # ...) come back whenever a group that holds them is asked for: "all"
    # alone or among other names, as IPP Everywhere clients ask it,
    # printer-description and job-template; other names get those only.
    add_raw_printer office
    # answer_names REQUESTED [OPERATION]: the names in the answer, sorted
    # (Get-Printers goes to the system's URI).
    answer_names() {
      local test uri=(printer-uri "$(printer_uri office)")
      [ "${2:-}" = Get-Printers ] && uri=(system-uri "ipp://localhost:$port/ipp/system")
      test=$(mktemp "$work/ask-XXXXXX.test") || fail "cannot make the request's test file"
      {
        ipp_operation "${2:-Get-Printer-Attributes}"
        printf '%s\n' "  ATTR uri ${uri[0]} \$uri" "  ATTR keyword requested-attributes $1" '  STATUS successful-ok' '}'
      } > "$test"
      ipptool -T 10 -tv "${uri[1]}" "$test" > "$test.out" 2>&1 || fail "${2:-Get-Printer-Attributes} of $1 failed: $(cat "$test.out")"
      sed -n 's/^ *\([a-z0-9-]*\) (.*) = .*/\1/p' "$test.out" | sort -u
    }
    # (The printer's toner is given to it within a second of its making.)
    has_toner() { answer_names printer-supply | grep -qx printer-supply; }
    wait_until 10 has_toner || fail "the printer has no printer-supply"
    answer_names all > "$work/all.names"
    grep '^tarn-' "$work/all.names" > "$work/tarn.names"
    for name in tarn-font-default tarn-font-supported tarn-line-spacing-default tarn-wrap-supported; do
      grep -qx "$name" "$work/tarn.names" || fail "\"all\" alone has no $name: $(tr '\n' ' ' < "$work/tarn.names")"
    done
    for row in "all,media-col-database" "all,printer-name" "printer-description" "job-template" \
      "all,printer-name|Get-Printers"; do
      IFS='|' read -r requested operation <<< "$row"
      answer_names "$requested" "$operation" > "$work/row.names"
      missing=$(comm -23 "$work/tarn.names" "$work/row.names" | tr '\n' ' ')
      [ -z "$missing" ] || fail "${operation:-Get-Printer-Attributes} of $requested leaves out $missing"
    done
    # With "all" the answer has what "all" alone has, and the names given.
    answer_names "all,media-col-database" > "$work/row.names"
    grep -qx media-col-database "$work/row.names" || fail "all,media-col-database has no media-col-database"
    extra=$(comm -13 "$work/all.names" "$work/row.names" | grep -vx media-col-database | tr '\n' ' ')
    [ -z "$extra" ] || fail "all,media-col-database has what \"all\" has not: $extra"
    # Names alone are those names.
    answer_names "printer-name,printer-state" | grep '^tarn-' && fail "printer-name,printer-state has tarn's attributes"
    [ "$(answer_names tarn-font-supported | grep '^tarn-')" = tarn-font-supported ] ||
      fail "tarn-font-supported alone is answered with: $(answer_names tarn-font-supported | tr '\n' ' ')"
    ;;

  held)
    # A job held with job-hold-until has the reason job-hold-until-specified:
    # in the Print-Job answer, in Get-Job-Attributes and Get-Jobs; released,
    # it prints and ends with its own reason.
    add_raw_printer office
    russian_text > "$work/files/note.txt"
    # reasons_of FILE: the job-state-reasons values of ipptool's answer.
    reasons_of() { sed -n 's/^ *job-state-reasons ([^)]*) = //p' "$1"; }
    {
      ipp_operation Print-Job
      printf '%s\n' '  ATTR uri printer-uri $uri' '  ATTR name requesting-user-name tester' '  ATTR name job-name Held' \
        '  ATTR mimeMediaType document-format text/plain' '  GROUP job-attributes-tag' \
        '  ATTR keyword job-hold-until indefinite' '  FILE $filename' '  STATUS successful-ok' '}'
    } > "$work/hold.test"
    ipptool -T 20 -tv -f "$work/files/note.txt" "$(printer_uri office)" "$work/hold.test" > "$work/hold.out" 2>&1 ||
      fail "the held Print-Job failed: $(cat "$work/hold.out")"
    id=$(sed -n 's/^ *job-id (integer) = //p' "$work/hold.out" | head -n 1)
    [ "$(reasons_of "$work/hold.out")" = job-hold-until-specified ] ||
      fail "the Print-Job answer has the reasons \"$(reasons_of "$work/hold.out")\": $(cat "$work/hold.out")"
    ipptool -T 10 -tv "$(printer_uri office)/$id" get-job-attributes.test > "$work/job.out" 2>&1
    grep -q 'job-state (enum) = pending-held' "$work/job.out" || fail "the job is not held: $(grep job-state "$work/job.out")"
    [ "$(reasons_of "$work/job.out")" = job-hold-until-specified ] ||
      fail "Get-Job-Attributes has the reasons \"$(reasons_of "$work/job.out")\""
    ipptool -T 10 -tv "$(printer_uri office)" get-jobs.test > "$work/jobs.out" 2>&1
    [ "$(reasons_of "$work/jobs.out")" = job-hold-until-specified ] ||
      fail "Get-Jobs has the reasons \"$(reasons_of "$work/jobs.out")\""
    release_job office "$id"
    wait_for_jobs office 30
    ipptool -T 10 -tv "$(printer_uri office)/$id" get-job-attributes.test > "$work/job.out" 2>&1
    [ "$(reasons_of "$work/job.out")" = job-completed-successfully ] ||
      fail "the released job ends with the reasons \"$(reasons_of "$work/job.out")\""
    ;;

  orientations)
    # A job prints portrait, landscape, or as the printer picks (none, which
    # is portrait); tarn turns no page upside down. The printer offers those
    # three, in its attributes, from its state file after a restart, and on
    # its settings page; the reverse ones are refused with their reason.
    add_raw_printer office
    russian_text > "$work/files/note.txt"
    # offered REQUESTED: the orientation-requested-supported lines of
    # Get-Printer-Attributes (one line, the attribute given once).
    offered() {
      local test
      test=$(mktemp "$work/ask-XXXXXX.test") || fail "cannot make the request's test file"
      {
        ipp_operation Get-Printer-Attributes
        printf '%s\n' '  ATTR uri printer-uri $uri' "  ATTR keyword requested-attributes $1" '  STATUS successful-ok' \
          '  EXPECT orientation-requested-supported OF-TYPE enum IN-GROUP printer-attributes-tag' '}'
      } > "$test"
      ipptool -T 10 -tv "$(printer_uri office)" "$test" > "$test.out" 2>&1 ||
        fail "Get-Printer-Attributes of $1 failed: $(cat "$test.out")"
      grep 'orientation-requested-supported ' "$test.out" | sed 's/^ *//'
    }
    expected='orientation-requested-supported (1setOf enum) = portrait,landscape,none'
    for requested in all orientation-requested-supported job-template; do
      [ "$(offered "$requested")" = "$expected" ] ||
        fail "asked for $requested, the printer offers: $(offered "$requested")"
    done
    restart_app
    [ "$(offered all)" = "$expected" ] || fail "after a restart the printer offers: $(offered all)"
    # The options sub-command lists them too, the default first.
    listed=$(app options -d office | sed -n 's/^ *-o orientation-requested=//p' | tr '\n' ',')
    [ "$listed" = "portrait (default),landscape,none," ] || fail "tarn-printer options lists the orientations $listed"
    # The settings page offers the same three as the printer's default.
    page=$(curl_page /office/printing)
    choices=$(sed -n 's/.*<select name="orientation-requested">\(.*\)<\/select>.*/\1/p' <<< "$page" |
      grep -o '<option value="[0-9]*"' | grep -o '[0-9]*' | tr '\n' ' ')
    [ "$choices" = "3 4 7 " ] || fail "the settings page offers the orientations \"$choices\""
    # Each offered one prints: none as portrait, the printer's own choice.
    for row in "3|" "4|orientation-requested=4" "7|"; do
      orientation=${row%%|*} options=${row#*|}
      rm -f "$work/raw-office"/job-*.bin
      id=$(print_job office "$work/files/note.txt" "Turned $orientation" "enum:orientation-requested $orientation")
      wait_for_jobs office 60
      [ "$(job_state office "$id")" = completed ] || fail "the job in orientation $orientation did not print"
      expected_stream "$work/expected.pcl" "Turned $orientation" 1 "$options" "$work/files/note.txt"
      received office > "$work/received.pcl"
      cmp "$work/expected.pcl" "$work/received.pcl" ||
        fail "the job in orientation $orientation is not tarn-cups's stream with \"$options\""
    done
    # The reverse ones end with the reason, and nothing reaches the printer.
    rm -f "$work/raw-office"/job-*.bin
    for orientation in 5 6; do
      id=$(print_job office "$work/files/note.txt" "Turned $orientation" "enum:orientation-requested $orientation")
      wait_for_jobs office 30
      [ "$(job_state office "$id")" = aborted ] || fail "the job in orientation $orientation was not refused"
      # (ipptool shows the quotes of the message escaped.)
      message="Unsupported value \\\"$orientation\\\" for orientation-requested: use 3 (portrait) or 4 (landscape)"
      [ "$(job_message "$id")" = "$message" ] || fail "the job in orientation $orientation says: $(job_message "$id")"
    done
    [ -z "$(received office)" ] || fail "a refused job sent the printer bytes"
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASSED: $case_name"
