#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tarn-printer as a client on the office network meets it: ipptool's IPP
# Everywhere, IPP/2.0 and IPP/2.1 suites from another address, with the
# sample documents they print made here (PWG raster and Apple raster by
# Ghostscript, JPEGs by ImageMagick).
#   app_lan_test.sh BUILD_DIR
# The server and its printer's raw port live in a network namespace of
# their own, the client in a second one; a veth pair joins them with
# TEST-NET-2 addresses (server 198.51.100.10, client 198.51.100.20). Nothing
# of the host's network changes: both namespaces, and the pair with them,
# go when their last process ends.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$1
export PATH=/usr/sbin:/usr/bin:/sbin:/bin

if [ -z "${TARN_LAN_TEST_INSIDE:-}" ]; then
  skip() { echo "SKIPPED: $*"; exit 77; }
  [ "$(id -u)" -eq 0 ] || skip "network namespaces need root"
  for tool in unshare nsenter ip gs convert ipptool; do
    command -v "$tool" > /dev/null || skip "$tool is not installed"
  done
  # convert must be ImageMagick's own.
  convert -version 2> /dev/null | grep -q ImageMagick || skip "convert is not ImageMagick's (Debian package imagemagick)"
  unshare --net true 2> /dev/null || skip "network namespaces cannot be made here"
  # The same process, now in the server's namespace: ctest's kill reaches it.
  TARN_LAN_TEST_INSIDE=1 exec unshare --net -- "$0" "$@"
fi

# shellcheck source=app_server.sh
. "$here/app_server.sh"

server_address=198.51.100.10
client_address=198.51.100.20
ip link set lo up || fail "cannot bring up the namespace's loopback"
# The client's namespace is held by a sleeping process; stop_everything ends
# it with the printers, and the namespace and the veth pair go with it.
unshare --net sleep 600 &
client_holder=$!
printer_pids+=("$client_holder")
wait_until 5 test -e "/proc/$client_holder/ns/net" || fail "the client's namespace was not made"
client_net=/proc/$client_holder/ns/net
# unshare has made the namespace once the holder's is no longer ours.
own_net=$(readlink /proc/self/ns/net)
namespace_apart() { [ "$(readlink "$client_net")" != "$own_net" ]; }
wait_until 5 namespace_apart || fail "the client's namespace was not made"
ip link add lan0 type veth peer name lan1 netns "$client_holder" || fail "cannot make the veth pair"
ip addr add "$server_address/24" dev lan0 && ip link set lan0 up || fail "cannot set up the server's side"
nsenter --net="$client_net" sh -c "ip link set lo up && ip addr add $client_address/24 dev lan1 && ip link set lan1 up" ||
  fail "cannot set up the client's side"
client() { nsenter --net="$client_net" "$@"; }

app_listen=$server_address
ipp_host=$server_address
start_app "$build"
add_raw_printer office
client_reaches() { client curl -s -f --max-time 2 "http://$server_address:$port/" > /dev/null; }
wait_until 20 client_reaches || fail "the client does not reach the server at $server_address"

# The suites, as they are, beside the samples they look for.
suites=$work/suites
mkdir -p "$suites"
for suite in ipp-1.1.test ipp-2.0.test ipp-2.1.test ipp-everywhere.test; do
  cp "/usr/share/cups/ipptool/$suite" "$suites/" || fail "ipptool's $suite is missing"
done

# The samples: pages drawn in PostScript of our own (a frame, a line of
# text, a grey band), at the sizes the suites name, as PWG raster in the two
# types the printer takes at its 300 dpi, and as Apple raster.
cat > "$work/page.ps" << 'EOF'
%!PS
/width currentpagedevice /PageSize get 0 get def
/height currentpagedevice /PageSize get 1 get def
/sample { /number exch def
  4 setlinewidth 0 setgray
  newpath 18 18 moveto width 36 sub 0 rlineto 0 height 36 sub rlineto width 36 sub neg 0 rlineto closepath stroke
  /Helvetica findfont 14 scalefont setfont
  36 height 54 sub moveto (tarn-printer sample page ) show number 3 string cvs show
  0.5 setgray 36 36 width 72 sub height 4 div rectfill
  showpage } def
1 1 pages { sample } for
EOF
samples=$suites/pwg-raster-samples-300dpi
# name|width points|height points|pages
documents=(
  "color.jpg-4x6|288|432|1"
  "gray.jpg-4x6|288|432|1"
  "document-a4|595|842|3"
  "document-letter|612|792|3"
  "onepage-a4|595|842|1"
  "onepage-letter|612|792|1"
)
# type|CUPS colour space|bits per colour
types=("black-1|3|1" "sgray-8|18|8")
draw() {
  local device=$1 width=$2 height=$3 pages=$4 out=$5; shift 5
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE="$device" -r300 "$@" \
    -dDEVICEWIDTHPOINTS="$width" -dDEVICEHEIGHTPOINTS="$height" -dFIXEDMEDIA -sOutputFile="$out" \
    -c "/pages $pages def" -f "$work/page.ps" > "$work/gs.out" 2>&1 ||
    fail "Ghostscript cannot draw $out: $(cat "$work/gs.out")"
}
for type_row in "${types[@]}"; do
  IFS='|' read -r type space bits <<< "$type_row"
  mkdir -p "$samples/$type"
  for document_row in "${documents[@]}"; do
    IFS='|' read -r name width height pages <<< "$document_row"
    draw pwgraster "$width" "$height" "$pages" "$samples/$type/$name-$type-300dpi.pwg" \
      -dcupsColorSpace="$space" -dcupsBitsPerColor="$bits"
  done
done
# The suite names samples of every resolution and type; it skips those the
# printer does not take (it has 300 dpi, black-1 and sgray-8), but ipptool
# reads the whole suite first and stops at a name that is missing: those
# are empty files, never sent.
sed -n 's/^[[:space:]]*FILE \(pwg-raster-samples-[^[:space:]]*\)$/\1/p' "$suites/ipp-everywhere.test" | sort -u |
  while read -r sample; do
    [ -e "$suites/$sample" ] && continue
    mkdir -p "$(dirname "$suites/$sample")" && : > "$suites/$sample"
  done
# Apple raster has 8 bits a colour; Ghostscript writes 1 unless told.
draw urf 612 792 1 "$work/files/page.urf" -dcupsBitsPerColor=8
# The IPP/1.1 suite prints colour and grey JPEGs and names PDF and
# PostScript documents too (whose jobs it skips for a printer that takes neither).
convert -size 1200x900 plasma:fractal -seed 7 -quality 85 "$suites/color.jpg" &&
  convert -size 900x1200 gradient:black-white -colorspace Gray -quality 85 "$suites/gray.jpg" ||
  fail "ImageMagick cannot make the JPEGs"
draw pdfwrite 595 842 3 "$suites/document-a4.pdf"
draw pdfwrite 612 792 3 "$suites/document-letter.pdf"
draw ps2write 595 842 3 "$suites/document-a4.ps"
draw ps2write 612 792 3 "$suites/document-letter.ps"
head -c 8 "$samples/black-1/onepage-letter-black-1-300dpi.pwg" | grep -q RaS2 || fail "the PWG sample is no PWG raster"
head -c 7 "$work/files/page.urf" | grep -q UNIRAST || fail "the Apple raster sample is no Apple raster"

# run_suite SUITE DOCUMENT: the suite from the client's address, every test of
# it run also after a failure (-I); its output
# in SUITE.out, and in SUITE.failed one line "TEST: EXPECTED: ..." for each
# expectation a failed test did not meet.
run_suite() {
  (cd "$suites" && client ipptool -T 30 -I -t -f "$2" "$(printer_uri office)" "$1") > "$work/$1.out" 2>&1
  awk '/\[FAIL\]/ { test = $0; sub(/^ +/, "", test); sub(/ +\[FAIL\]$/, "", test); failed = 1; next }
       /\[(PASS|SKIP)\]/ { failed = 0; next }
       failed && /^ +EXPECTED:/ { line = $0; sub(/^ +/, "", line); print test ": " line }' "$work/$1.out" > "$work/$1.failed"
  grep -q '\[PASS\]' "$work/$1.out" || fail "ipptool $1 passed nothing: $(head -n 20 "$work/$1.out")"
  # A document the suite cannot read ends it there.
  grep -q '^ipptool: ' "$work/$1.out" && fail "ipptool $1 stopped: $(grep '^ipptool: ' "$work/$1.out")"
  grep -q '\[FAIL\]' "$work/$1.out" && [ ! -s "$work/$1.failed" ] &&
    fail "ipptool $1 failed a test without an expectation: $(grep -A8 '\[FAIL\]' "$work/$1.out" | head -n 30)"
}
# only_failing SUITE ALLOWED...: every unmet expectation of the suite is one of those allowed.
only_failing() {
  local suite=$1 line allowed; shift
  while IFS= read -r line; do
    for allowed in "$@"; do [ "$line" = "$allowed" ] && continue 2; done
    fail "ipptool $suite: $line: $(grep -A12 -F "${line%%: EXPECTED*}" "$work/$suite.out" | head -n 30)"
  done < "$work/$suite.failed"
}

# The suites' own jobs print a text (the IPP/1.1 part cancels one of them
# while it prints: PAPPL 1.3.1's picture filter may then open a file it has
# just let go of, which the sanitizer build reports as a crash).
printf 'Съешь же ещё этих мягких французских булок, да выпей чаю.\nThe quick brown fox.\n' > "$work/files/note.txt"
run_suite ipp-2.0.test "$work/files/note.txt"
only_failing ipp-2.0.test

# IPP Everywhere asks for page overrides, which the printer does not do; it
# says so by leaving overrides-supported out. Nothing else may fail, and
# the sample documents must have been printed, not skipped.
run_suite ipp-everywhere.test "$work/files/note.txt"
required="PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes"
only_failing ipp-everywhere.test "$required: EXPECTED: overrides-supported"
printed=$(grep -c 'Print .*300dpi.*\[PASS\]' "$work/ipp-everywhere.test.out")
[ "$printed" -ge 12 ] || fail "ipptool ipp-everywhere.test printed $printed of the 12 samples: $(grep 300dpi "$work/ipp-everywhere.test.out")"

# IPP/2.1 with an Apple raster page. It asks for Restart-Job, Purge-Jobs
# and Set-Job-Attributes, which PAPPL 1.3.1 does not do, and for how long
# events are kept, which it does not promise: it keeps the newest events of
# a subscription, however old.
run_suite ipp-2.1.test "$work/files/page.urf"
described="PWG 5100.12 section 6.3 - Required Printer Description Attributes"
only_failing ipp-2.1.test "$described: EXPECTED: ippget-event-life" \
  "$described: EXPECTED: operations-supported WITH-VALUE \"0x000E\"" \
  "$described: EXPECTED: operations-supported WITH-VALUE \"0x0012\"" \
  "$described: EXPECTED: operations-supported WITH-VALUE \"0x0014\""

# From the LAN too (over TLS, as ipptool upgrades the connection), a PDF is
# refused at the request and a raster page is queued, on one connection.
{
  for row in "document-letter.pdf|application/pdf|client-error-document-format-not-supported" \
      "$work/files/page.urf|image/urf|successful-ok"; do
    IFS='|' read -r file format status <<< "$row"
    ipp_operation Print-Job "Print-Job of $format from the LAN"
    echo '  ATTR uri printer-uri $uri'
    echo '  ATTR name requesting-user-name phone'
    echo "  ATTR mimeMediaType document-format $format"
    echo "  FILE $file"
    echo "  STATUS $status"
    echo '}'
  done
} > "$work/lan-formats.test"
(cd "$suites" && client ipptool -T 30 -t "$(printer_uri office)" "$work/lan-formats.test") > "$work/lan-formats.out" 2>&1 ||
  fail "the formats from the LAN were not answered as they should be: $(cat "$work/lan-formats.out")"

# Every job of the suites ends.
wait_for_jobs office 120
# The suites' raster jobs were queued as they came: none was answered
# server-error-busy (which the suites take as "send it again").
grep -q "server-error-busy" "$work/logs/log" &&
  fail "a job of the suites was answered server-error-busy: $(grep -m 3 "server-error-busy" "$work/logs/log")"
echo "PASSED: lan"
