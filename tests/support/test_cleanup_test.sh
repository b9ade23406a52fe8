#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# test_cleanup.sh: a test script that runs out of its time ends itself before
# ctest would kill it, stops what it started and removes its directory; so
# does one ended by SIGTERM or SIGHUP, and one that ends as it should.
set -uo pipefail
helper=$(cd "$(dirname "$0")" && pwd)/test_cleanup.sh
record=$(mktemp -d /tmp/tarn-cleanup-check.XXXXXX)
trap 'rm -rf "$record"' EXIT
failed() { echo "FAILED: $*"; exit 1; }

# A test of its own: a directory, a "server" that would outlive it, then
# whatever $1 says.
cat > "$record/case.sh" << 'CASE'
. "$1"
make_test_dir tarn-cleanup-case
echo "$work" > "$2/work"
sleep 300 &
server=$!
echo "$server" > "$2/server"
stop_server() { stop_process "$server"; }
on_cleanup stop_server
case $3 in
  hang) sleep 300 ;;  # in the foreground, as a command that does not come back
  end) exit 0 ;;
  wait) sleep 300 & wait $! ;;
esac
CASE

# run_case HOW [ENV...]: the case, in the background; its status in $record/status.
check_gone() {
  local what=$1
  [ -s "$record/work" ] || failed "$what: the case made no directory"
  [ ! -e "$(cat "$record/work")" ] || failed "$what: the directory is left behind: $(cat "$record/out")"
  ! kill -0 "$(cat "$record/server")" 2> /dev/null || failed "$what: the server still runs"
}

# Out of time: 11 s allowed, ended after 1 s, with the clean-up.
start=$(date +%s)
env TARN_TEST_TIMEOUT=11 bash "$record/case.sh" "$helper" "$record" hang > "$record/out" 2>&1
status=$?
took=$(($(date +%s) - start))
[ "$status" -eq 143 ] || failed "out of time: status $status: $(cat "$record/out")"
[ "$took" -le 8 ] || failed "out of time: the case ran $took s"
grep -q 'out of time' "$record/out" || failed "out of time: no word of it: $(cat "$record/out")"
check_gone "out of time"

# (A background job of a script has SIGINT ignored, which it cannot trap: so
# SIGINT is not tried here.)
for signal in TERM HUP; do
  rm -f "$record/work" "$record/server"
  bash "$record/case.sh" "$helper" "$record" wait > "$record/out" 2>&1 &
  case_pid=$!
  for _ in $(seq 50); do [ -s "$record/server" ] && break; sleep 0.1; done
  kill -"$signal" "$case_pid"
  wait "$case_pid"
  check_gone "SIG$signal"
done

rm -f "$record/work" "$record/server"
bash "$record/case.sh" "$helper" "$record" end > "$record/out" 2>&1 || failed "a plain end failed: $(cat "$record/out")"
check_gone "a plain end"
echo "PASSED: out of time, SIGTERM, SIGHUP and a plain end all stop the server and remove the directory"
