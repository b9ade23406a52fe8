#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tarn-cups run by hand, the way the scheduler runs it, without a scheduler:
# the PJL wrapper and the copies, standard input, refused options, a tarn
# that fails, and a document that cannot be read.
#   filter_direct_test.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/cups_server.sh"
make_work "$build_dir"
make_texts
filter=$work/lib/tarn/tarn-cups
text=$work/files/russian-cp866.txt
run_filter() { env -i PATH=/usr/bin:/bin TMPDIR="$work/spool/tmp" "$filter" "$@"; }

# A file, two copies, a title with control bytes and quotes, two pages on a sheet.
run_filter 7 someone $'notes\r\n"@PJL\033E' 2 'TarnFont=C number-up=2' "$text" > "$work/out.bin" 2> "$work/err.txt" ||
  fail "the filter failed: $(cat "$work/err.txt")"
expected_stream "$work/expected.bin" CP866 2 LETTER 'notes@PJLE' "$text" -fC -ol -m2 -p1 -l0 -p2 -l63 -b45
same_bytes "$work/expected.bin" "$work/out.bin" "two copies of two-up font C"
grep -qx 'PAGE: 1 2' "$work/err.txt" || fail "no PAGE: line for two copies of sheet 1: $(cat "$work/err.txt")"
grep -qx 'INFO: The end.' "$work/err.txt" || fail "tarn's end was not passed on"

# Standard input: the filter before this one made the copies.
run_filter 8 someone stdin 3 'PageSize=A4 TarnPageNumbers=True' < "$text" > "$work/out.bin" 2> "$work/err.txt" ||
  fail "the filter failed on standard input: $(cat "$work/err.txt")"
expected_stream "$work/expected.bin" CP866 1 A4 stdin "$text" -fA -op -b62 -n1
same_bytes "$work/expected.bin" "$work/out.bin" "standard input"

# A refused option: a message, a failure, and nothing on standard output.
status=0
run_filter 9 someone bad 1 'tarn-lines-per-page=0' "$text" > "$work/out.bin" 2> "$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "a refused option ended with status $status"
[ ! -s "$work/out.bin" ] || fail "a refused option sent bytes to the printer"
grep -qx 'ERROR: Unsupported value "0" for option tarn-lines-per-page: use a whole number from 1 to 200' \
  "$work/err.txt" || fail "no message for the refused option: $(cat "$work/err.txt")"

# tarn without its fonts ends the job with its own message: the filter
# fails with it and sends nothing, rather than half a job.
mkdir "$work/nofonts"
cp "$work/lib/tarn/tarn" "$work/lib/tarn/tarn-cups" "$work/nofonts/"
status=0
env -i PATH=/usr/bin:/bin "$work/nofonts/tarn-cups" 10 someone nofonts 1 '' "$text" > "$work/out.bin" 2> "$work/err.txt" ||
  status=$?
[ "$status" -eq 1 ] || fail "a tarn without fonts ended with status $status"
[ ! -s "$work/out.bin" ] || fail "a failed tarn sent $(wc -c < "$work/out.bin") bytes to the printer"
grep -q '^ERROR: .*LFNAR' "$work/err.txt" || fail "tarn's complaint was not passed on as ERROR: $(cat "$work/err.txt")"

# A document that cannot be opened.
status=0
run_filter 11 someone missing 1 '' "$work/no-such-file" > "$work/out.bin" 2> "$work/err.txt" || status=$?
[ "$status" -eq 1 ] && [ ! -s "$work/out.bin" ] || fail "a missing document: status $status"
grep -q '^ERROR: Cannot open the document: No such file or directory' "$work/err.txt" || fail "$(cat "$work/err.txt")"
# Cancelled while tarn still reads the document: tarn is stopped, nothing at
# all reaches the printer (not even a PJL end), and the filter ends cleanly.
mkfifo "$work/endless"
exec 3<> "$work/endless"
printf 'a line that never ends the document\r\n' >&3
env -i PATH=/usr/bin:/bin TMPDIR="$work/spool/tmp" "$filter" 12 someone endless 1 '' < "$work/endless" \
  > "$work/out.bin" 2> "$work/err.txt" &
filter_pid=$!
wait_until 20 grep -q 'Reading file' "$work/err.txt" || fail "tarn never started reading: $(cat "$work/err.txt")"
kill -TERM "$filter_pid"
status=0
wait "$filter_pid" || status=$?
exec 3>&-
[ "$status" -eq 0 ] || fail "a cancelled filter ended with status $status: $(cat "$work/err.txt")"
[ ! -s "$work/out.bin" ] || fail "a job cancelled before printing sent $(wc -c < "$work/out.bin") bytes"
grep -qx 'INFO: Job cancelled before anything was sent to the printer' "$work/err.txt" || fail "$(cat "$work/err.txt")"
echo "PASSED: the filter by hand"
