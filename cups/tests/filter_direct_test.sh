#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tarn-cups run by hand, the way the scheduler runs it, without a scheduler:
# the PJL wrapper and the copies, standard input, refused options, a tarn
# that fails, a document that cannot be opened or read, media, and copies
# that send the fonts once.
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

# The held stream reaches every kind of standard output whole: a file (the
# system copies it), a file opened for appending (read and written), a pipe
# (the system sends it).
run_filter 7 someone $'notes\r\n"@PJL\033E' 2 'TarnFont=C number-up=2' "$text" > "$work/appended.bin" 2> /dev/null
run_filter 7 someone $'notes\r\n"@PJL\033E' 2 'TarnFont=C number-up=2' "$text" >> "$work/appended.bin" 2> /dev/null
cat "$work/expected.bin" "$work/expected.bin" > "$work/expected-twice.bin"
same_bytes "$work/expected-twice.bin" "$work/appended.bin" "a job appended to a file"
run_filter 7 someone $'notes\r\n"@PJL\033E' 2 'TarnFont=C number-up=2' "$text" 2> /dev/null | cat > "$work/piped.bin"
same_bytes "$work/expected.bin" "$work/piped.bin" "a job through a pipe"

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

# A document that opens but cannot be read (root reads every file, yet not a
# directory, nor the filter's own memory at offset 0) says why.
for unreadable in "$work/files:Is a directory" "/proc/self/mem:Input/output error"; do
  status=0
  run_filter 13 someone unreadable 1 '' "${unreadable%%:*}" > "$work/out.bin" 2> "$work/err.txt" || status=$?
  [ "$status" -eq 1 ] && [ ! -s "$work/out.bin" ] || fail "an unreadable document ${unreadable%%:*}: status $status"
  grep -qx "ERROR: Cannot read the document: ${unreadable#*:}" "$work/err.txt" ||
    fail "no message for the unreadable ${unreadable%%:*}: $(cat "$work/err.txt")"
done

# media names one of the two papers, or the job is refused like a PageSize
# the PPD lacks: Legal is never printed on Letter.
run_filter 14 someone media 1 'media=iso_a4_210x297mm' "$text" > "$work/out.bin" 2> "$work/err.txt" ||
  fail "the filter failed on media=iso_a4_210x297mm: $(cat "$work/err.txt")"
expected_stream "$work/expected.bin" CP866 1 A4 media "$text" -fA -op -b64
same_bytes "$work/expected.bin" "$work/out.bin" "media=iso_a4_210x297mm"
for media in Legal na_legal_8.5x14in A4,Tray1; do
  status=0
  run_filter 15 someone media 1 "media=$media" "$text" > "$work/out.bin" 2> "$work/err.txt" || status=$?
  [ "$status" -eq 1 ] && [ ! -s "$work/out.bin" ] || fail "media=$media: status $status"
  grep -qx "ERROR: Unsupported value \"$media\" for option media: use Letter, A4, na_letter_8.5x11in or iso_a4_210x297mm" \
    "$work/err.txt" || fail "no message for media=$media: $(cat "$work/err.txt")"
done

# Copies send the fonts once: three copies, and 9999 copies of a 7-byte file
# (once 328 MB, the fonts in every copy), byte for byte.
run_filter 16 someone three 3 '' "$text" > "$work/out.bin" 2> "$work/err.txt" ||
  fail "the filter failed on three copies: $(cat "$work/err.txt")"
expected_stream "$work/expected.bin" CP866 3 LETTER three "$text" -fA -op -b60
same_bytes "$work/expected.bin" "$work/out.bin" "three copies"
printf 'Hello\r\n' > "$work/files/hello.txt"
run_filter 17 someone many 9999 '' "$work/files/hello.txt" > "$work/out.bin" 2> "$work/err.txt" ||
  fail "the filter failed on 9999 copies: $(cat "$work/err.txt")"
expected_stream "$work/expected.bin" CP866 9999 LETTER many "$work/files/hello.txt" -fA -op -b60
same_bytes "$work/expected.bin" "$work/out.bin" "9999 copies"
[ "$(LC_ALL=C grep -obUaP '\x1b\*c0F' "$work/out.bin" | wc -l)" -eq 1 ] || fail "9999 copies sent the fonts again"
[ "$(stat -c %s "$work/out.bin")" -lt 2000000 ] || fail "9999 copies of 7 bytes: $(stat -c %s "$work/out.bin") bytes"
grep -qx 'PAGE: 1 9999' "$work/err.txt" || fail "no PAGE: line for 9999 copies: $(cat "$work/err.txt")"

echo "PASSED: the filter by hand"
