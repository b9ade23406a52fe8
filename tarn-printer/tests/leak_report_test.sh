#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The sanitizer build's leak suppressions for tarn-printer name PAPPL's and
# libcups's own leaks, not the libraries as a whole: a leak in a callback
# that PAPPL or libcups calls (as they call every one of tarn-printer's) is
# still reported. A suppression of a whole library would hide it: that is
# shown too, so the test knows it can tell.
#   leak_report_test.sh BUILD_DIR
set -uo pipefail
program=$1/printer/tests/tarn_test_leaky_callback
suppressions=$(cd "$(dirname "$0")" && pwd)/leak_suppressions.txt
[ -x "$program" ] || { echo "SKIPPED: the leak check is built only with TARN_SANITIZE"; exit 77; }
record=$(mktemp -d /tmp/tarn-leak-test.XXXXXX)
trap 'rm -rf "$record"' EXIT
failed() { echo "FAILED: $*"; exit 1; }
printf 'leak:libpappl.so\nleak:libcups.so\n' > "$record/whole-libraries.txt"

for caller in pappl cups; do
  if ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$suppressions" "$program" "$caller" \
    > "$record/$caller.out" 2>&1; then
    failed "a leak in a callback from $caller went unreported: $(cat "$record/$caller.out")"
  fi
  grep -q 'ERROR: LeakSanitizer: detected memory leaks' "$record/$caller.out" &&
    grep -q '1000 byte(s) leaked in 1 allocation' "$record/$caller.out" ||
    failed "no report of the 1000 bytes from $caller: $(cat "$record/$caller.out")"
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$record/whole-libraries.txt" "$program" "$caller" \
    > "$record/$caller-whole.out" 2>&1 ||
    failed "suppressing the whole library did not hide the leak from $caller: $(cat "$record/$caller-whole.out")"
done
echo "PASSED: leaks in callbacks from PAPPL and libcups are reported under the suppressions"
