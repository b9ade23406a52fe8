# SPDX-License-Identifier: GPL-3.0-or-later
# What every test script with a directory or servers of its own shares;
# sourced before anything else:
#   make_test_dir NAME [PARENT]  $work: a fresh directory PARENT/NAME.XXXXXX (in /tmp
#                                unless PARENT is given), open to other users (a
#                                server run as another user reads it)
#   on_cleanup COMMAND           COMMAND (a function's name) runs on every way out,
#                                before the directory is removed
#   wait_until SECONDS COMMAND...  until COMMAND succeeds, at most SECONDS; fails then
#   stop_process PID [SECONDS]   SIGTERM, up to SECONDS (5) to end, then SIGKILL; reaped
#   skip WORDS, fail WORDS       exit 77 (skipped) or 1 (failed, with fail_details
#                                first when the script defines it)
# Every way out runs the clean-up and removes $work (unless TARN_KEEP_TEST_SERVER
# is set): the end, a failure, SIGINT, SIGTERM, SIGHUP, and the test's own time
# limit. ctest kills a test that runs past its TIMEOUT with SIGKILL, which no
# trap survives, so a test given TARN_TEST_TIMEOUT (those seconds) ends itself
# a tenth of them (at least 10 s) earlier, by SIGTERM to its children and itself.

skip() { echo "SKIPPED: $*"; exit 77; }
fail() {
  echo "FAILED: $*"
  if declare -F fail_details > /dev/null; then fail_details; fi
  exit 1
}

work=""
cleanup_commands=()
watchdog_pid=""

on_cleanup() { cleanup_commands+=("$1"); }

run_cleanup() {
  local command
  # Once: a signal that comes during the clean-up (the time limit's, say,
  # after the script ended on its own) would cut it short.
  trap - EXIT
  trap '' INT TERM HUP
  if [ -n "$watchdog_pid" ]; then
    kill "$watchdog_pid" 2> /dev/null || true
    wait "$watchdog_pid" 2> /dev/null || true
  fi
  for command in "${cleanup_commands[@]}"; do "$command" || true; done
  # Whatever else the script left running would hold ctest's pipe open.
  pkill -TERM -P $$ 2> /dev/null || true
  if [ -n "$work" ] && [ -z "${TARN_KEEP_TEST_SERVER:-}" ]; then rm -rf "$work"; fi
}
trap run_cleanup EXIT
trap 'exit 130' INT
trap 'echo "FAILED: ended by SIGTERM (or out of time)"; exit 143' TERM
trap 'exit 129' HUP

if [ -n "${TARN_TEST_TIMEOUT:-}" ]; then
  test_limit=$((TARN_TEST_TIMEOUT - (TARN_TEST_TIMEOUT / 10 > 10 ? TARN_TEST_TIMEOUT / 10 : 10)))
  if [ "$test_limit" -gt 0 ]; then
    test_shell=$$
    # The sleep holds none of the test's output, so that ctest does not wait for it.
    (
      trap 'kill "$sleeper" 2> /dev/null; exit 0' TERM
      sleep "$test_limit" < /dev/null > /dev/null 2>&1 &
      sleeper=$!
      wait "$sleeper" || exit 0
      echo "FAILED: out of time after $test_limit s; ending the test" >&2
      # The shell first, then what it runs: it takes the signal once its
      # foreground command has ended, before it goes on to anything else.
      trap '' TERM
      kill -TERM "$test_shell" 2> /dev/null
      pkill -TERM -P "$test_shell" 2> /dev/null
    ) &
    watchdog_pid=$!
  fi
fi

make_test_dir() {
  local parent=${2:-/tmp}
  work=$(mktemp -d "$parent/$1.XXXXXX") || fail "cannot make a directory in $parent"
  chmod 755 "$work"
}

wait_until() {
  local limit=$1; shift
  local tries=$((limit * 10))
  while [ "$tries" -gt 0 ]; do
    if "$@"; then return 0; fi
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

stop_process() {
  local pid=$1 seconds=${2:-5}
  [ -n "$pid" ] || return 0
  kill "$pid" 2> /dev/null || true
  local tries=$((seconds * 10))
  while [ "$tries" -gt 0 ] && kill -0 "$pid" 2> /dev/null; do
    sleep 0.1
    tries=$((tries - 1))
  done
  kill -KILL "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
}
