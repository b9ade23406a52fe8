# SPDX-License-Identifier: GPL-3.0-or-later
# A tarn-printer of the test's own, sourced by the printer application tests:
#   start_app BUILD_DIR            the server under a temporary directory: its
#                                  state, spool and control socket there, IPP
#                                  and the web pages on a free loopback port
#   restart_app [SIGNAL]           the server stopped and started again on its port
#   add_raw_printer NAME [ARGS]    a loopback raw-port printer and a printer on it
#   app COMMAND...                 a sub-command of tarn-printer against the server
#   wait_for_jobs NAME SECONDS     until no job of the printer is pending or printing
#   received NAME                  what the printer's raw port took, the jobs in order
#                                  (status queries left out)
# A case sets app_tmp_size (in a mount namespace of its own) for a server
# TMPDIR that is a tmpfs of that size, the spool then beside it.
# Run as root, the server runs as nobody: PAPPL then keeps everything in the
# directories the test gives it, and nothing of the host changes (no file in
# /run, /var or /etc, no host name). Everything is removed on every way out.

here_server=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../tests/support/test_cleanup.sh
. "$here_server/../../tests/support/test_cleanup.sh"
# On a failure: the log's errors and job lines, whether the server still
# runs, and the end of what it wrote itself (a sanitizer's report, an abort).
fail_details() {
  if [ -n "${work:-}" ] && [ -f "$work/logs/log" ]; then grep -E "^[EW] |\[Job [0-9]+\] [^ ]+ [^ ]+ [^=]*$" "$work/logs/log" | tail -n 30; fi
  if [ -n "${app_pid:-}" ]; then
    if kill -0 "$app_pid" 2> /dev/null; then
      echo "The server (process $app_pid) is still running."
    else
      wait "$app_pid" 2> /dev/null
      echo "The server (process $app_pid) has ended with status $?."
    fi
  fi
  if [ -n "${work:-}" ] && [ -s "$work/server.out" ]; then
    echo "The end of the server's own output:"
    tail -n 40 "$work/server.out"
  fi
}

export PATH=/usr/sbin:/usr/bin:/sbin:/bin

app_pid=""
app_wrapper=()  # a program the server runs under (valgrind)
printer_pids=()

stop_everything() {
  local pid
  stop_process "$app_pid"
  for pid in "${printer_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${printer_pids[@]}"; do wait "$pid" 2> /dev/null || true; done
}
on_cleanup stop_everything

# The server and its sub-commands run with this environment only, as nobody
# when the test runs as root.
# The words that run a command so: app_runner, filled by set_app_runner.
set_app_runner() {
  # In the sanitizer build, the few leaks of PAPPL and libcups themselves are
  # suppressed by name; the full unwinder traces them through libcups (which
  # has no frame pointers), so that PAPPL's function shows in them.
  app_runner=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/config"
    TMPDIR="$work/tmp" LANG=C ${client_timeout:+TARN_PRINTER_CLIENT_TIMEOUT=$client_timeout}
    LSAN_OPTIONS="suppressions=$work/bin/leak_suppressions.txt:fast_unwind_on_malloc=0")
  if [ "$(id -u)" -eq 0 ] && [ -z "${app_as_root:-}" ]; then
    app_runner+=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  fi
}

# The server's control socket: under the test's TMPDIR for a user, in /run
# for root (a test that runs it as root has a /run of its own).
app_socket() {
  local uid
  uid=$(as_app id -u)
  if [ "$uid" -eq 0 ]; then echo /run/tarn-printer.sock; else echo "$work/tmp/tarn-printer$uid.sock"; fi
}

as_app() {
  local app_runner
  set_app_runner
  "${app_runner[@]}" "$@"
}

app() { as_app "$work/bin/tarn-printer" "$@"; }

unmount_app_tmp() { umount "$work/tmp" 2> /dev/null || umount -l "$work/tmp" 2> /dev/null || true; }

start_app() {
  build=$1
  raw_printer=$build/cups/tests/tarn_test_raw_printer
  [ -x "$build/tarn-printer" ] || skip "tarn-printer is not built (PAPPL missing)"
  command -v ipptool > /dev/null || skip "ipptool is not installed (Debian package cups-ipp-utils)"
  if [ "$(id -u)" -eq 0 ]; then
    id nobody > /dev/null 2>&1 && getent group nogroup > /dev/null || skip "there is no user nobody to run the server as"
  fi
  make_test_dir tarn-printer-test "${app_work_parent:-/tmp}"
  mkdir -p "$work"/{bin,home,config,tmp,logs,files,spool}
  if [ -n "${app_tmp_size:-}" ]; then
    mount -t tmpfs -o size="$app_tmp_size",mode=1777 tarn-test-tmp "$work/tmp" || skip "cannot mount a tmpfs here"
    on_cleanup unmount_app_tmp
  fi
  # What the server runs as nobody comes from the test's own directory, so
  # that no directory on the way to the build tree need be open to others:
  # the server and tarn beside it with its fonts. No tarn-cups: a text job
  # runs the filter's code in the server, with tarn its one child.
  install -m 755 "$build/tarn-printer" "$build/tarn" "$work/bin/"
  install -m 644 "$build"/LFN*.TRN "$here_server/leak_suppressions.txt" "$work/bin/"
  if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$work"/{home,config,tmp,logs,spool}; fi
  port=$("$raw_printer" --free-port)
  launch_app
}

# launch_app: the server on $port of the test's directory, listening on
# $app_listen (loopback when unset; every address of the test's own
# network namespace when empty).
launch_app() {
  local listen=(-o listen="${app_listen-localhost}") spool=()
  [ -n "${app_listen-localhost}" ] || listen=()
  # As root, PAPPL would spool in /var/spool; as a user in TMPDIR, which a
  # case may have made small.
  [ -z "${app_as_root:-}${app_tmp_size:-}" ] || spool=(-o spool-directory="$work/spool")
  # Started from this shell, not through a function's subshell, so that $!
  # is the server itself: env and setpriv each become the next program in
  # the same process.
  local app_runner
  set_app_runner
  # A server killed before leaves its control socket behind.
  rm -f "$(app_socket)"
  "${app_runner[@]}" "${app_wrapper[@]}" "$work/bin/tarn-printer" server -o server-port="$port" "${listen[@]}" "${spool[@]}" ${server_options:+-o server-options="$server_options"} \
    -o log-file="$work/logs/log" -o log-level=debug >> "$work/server.out" 2>&1 &
  app_pid=$!
  wait_until 20 test -S "$(app_socket)" || fail "the server did not start: $(cat "$work/server.out")"
  command -v curl > /dev/null || skip "curl is not installed"
  wait_until 20 curl_page / > /dev/null || fail "the server does not answer on port $port"
}

# restart_app [SIGNAL]: the server stopped (SIGTERM, as the service is; KILL
# for a crash, which keeps what it saved last) and started again on the same
# port, with the printers of its state file.
restart_app() {
  kill -"${1:-TERM}" "$app_pid" 2> /dev/null || true
  wait_until 30 bash -c "! kill -0 $app_pid 2> /dev/null" || fail "the server did not stop"
  wait "$app_pid" 2> /dev/null || true
  rm -f "$(app_socket)"
  app_pid=""
  launch_app
}

# curl_page PATH: the web page, or nothing.
curl_page() { curl -s -f --max-time 10 "http://${ipp_host:-localhost}:$port$1"; }
# page_has PATH TEXT: the page answers and holds the text. The page is taken
# whole first: under pipefail "curl_page | grep -q" fails when grep leaves at
# its match while curl still writes.
page_has() {
  local page
  page=$(curl_page "$1") || return 1
  [[ $page == *"$2"* ]]
}

# occurrences NEEDLE_FILE HAYSTACK_FILE: how often the one's bytes are in the other's.
occurrences() {
  perl -e 'local $/; open(my $n, "<", $ARGV[0]) or die; open(my $h, "<", $ARGV[1]) or die;
    my ($needle, $hay) = (scalar <$n>, scalar <$h>); my ($count, $at) = (0, 0);
    while (($at = index($hay, $needle, $at)) >= 0) { $count++; $at += length $needle; } print "$count\n";' "$1" "$2"
}

# add_raw_printer NAME [RAW_PRINTER_ARGS...]: on a raw port (a printer
# answering PJL status queries when printer_program is the PJL printer's).
add_raw_printer() {
  local name=$1; shift
  mkdir -p "$work/raw-$name"
  "${printer_program:-$raw_printer}" "$work/raw-$name" "$@" > "$work/raw-$name.out" 2>&1 &
  printer_pids+=($!)
  wait_until 10 test -s "$work/raw-$name/port" || fail "the raw printer did not start"
  app add -d "$name" -v "socket://127.0.0.1:$(cat "$work/raw-$name/port")" -m tarn_300 ||
    fail "tarn-printer add $name failed"
}

printer_uri() { echo "ipp://${ipp_host:-localhost}:$port/ipp/print/$1"; }

# A job of the printer that is not done: pending, held or printing.
# (The list is taken whole first: under pipefail, "app jobs | grep -q" fails
# when grep leaves early and app is still writing.)
jobs_pending() {
  local list
  list=$(app jobs -d "$1" 2> /dev/null)
  grep -qE " (pending|held|processing|stopped) " <<< "$list"
}

no_jobs_pending() { ! jobs_pending "$1"; }

wait_for_jobs() {
  local name=$1 limit=$2
  wait_until "$limit" no_jobs_pending "$name" ||
    fail "the jobs of $name did not end within $limit seconds"
  # The raw printer renames a job's file when the sender has closed it.
  wait_until 10 bash -c "! ls '$work/raw-$name'/*.part > /dev/null 2>&1" || true
}

# ipp_operation OPERATION [NAME]: the start of one request of an ipptool
# test file, up to its charset and language; the rest (the URI first) follows.
ipp_operation() {
  if [ -n "${2:-}" ]; then
    echo "{ NAME \"$2\""
    echo "  OPERATION $1"
  else
    echo "{ OPERATION $1"
  fi
  echo '  GROUP operation-attributes-tag'
  echo '  ATTR charset attributes-charset utf-8'
  echo '  ATTR naturalLanguage attributes-natural-language en'
}

# release_job PRINTER ID: Release-Job for the held job, as the user tester;
# fails the test when the printer refuses it.
release_job() {
  {
    ipp_operation Release-Job
    printf '%s\n' '  ATTR uri printer-uri $uri' "  ATTR integer job-id $2" '  ATTR name requesting-user-name tester' \
      '  STATUS successful-ok' '}'
  } > "$work/release.test"
  ipptool -T 10 -t "$(printer_uri "$1")" "$work/release.test" > "$work/release.out" 2>&1 ||
    fail "the held job could not be released: $(cat "$work/release.out")"
}

# The connections that carried only a status query (the printer is asked
# now and then whether it answers PJL) are no jobs, nor are the empty ones
# of jobs refused before a byte was sent. Every job opens with the PJL job
# that turns on the printer's unsolicited status (a connection may carry
# more than one job): a connection must open with it exactly, and it is left
# out wherever it is, so that what remains is the jobs' own streams.
received() {
  local file
  printf '\033%%-12345X@PJL INFO STATUS\r\n\033%%-12345X' > "$work/status-query"
  for file in "$work/raw-$1"/job-*.bin; do
    [ -s "$file" ] || continue
    cmp -s "$file" "$work/status-query" && continue
    perl -e 'local $/; my $preamble = "\e%-12345X\@PJL USTATUS DEVICE=ON\r\n\e%-12345X";
      my $bytes = <STDIN>; exit 3 if substr($bytes, 0, length $preamble) ne $preamble;
      $bytes =~ s/\Q$preamble\E//g; print $bytes;' < "$file" ||
      fail "$(basename "$file") does not open with the status preamble: $(head -c 40 "$file" | od -c | head -n 3)"
  done
}

# expected_stream OUT TITLE COPIES OPTIONS FILE: what tarn-cups by hand gives.
expected_stream() {
  env -i TMPDIR="$work" "$build/tarn-cups" 1 tester "$2" "$3" "$4" "$5" > "$1" 2> "$work/expected.messages" ||
    fail "tarn-cups by hand failed: $(cat "$work/expected.messages")"
}

job_state() { app jobs -d "$1" | awk -v id="$2" '$1 == id { print $2 }'; }
