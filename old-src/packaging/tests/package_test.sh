#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks of the Debian package made from this build.
#   package_test.sh contents PACKAGE.deb ENTRY...
#     the package holds exactly these files ("PATH" or "PATH -> TARGET" for a
#     symbolic link), all owned by root, programs (in bin, the filters and the
#     files without a dot in /usr/lib/tarn) 755 and the rest 644
#   package_test.sh lintian PACKAGE.deb
#     lintian reports no error and no warning
#   package_test.sh install PACKAGE.deb SOURCE_DIR BUILT_TARN [view=BUILT_TARN_VIEW] [cups=BUILT_TARN_CUPS]
#                   [raster=BUILT_TARN_RASTER]
#     installed into a throw-away root with dpkg, the tarn inside prints the
#     sample text in each font choice exactly as the built tarn does, its
#     tarn-view draws the same sheets as the built one, its CUPS filter (run
#     through the link in the filter directory) makes the same job as the
#     built one, its raster filter makes the same job of a page of CUPS raster
#     as the built one, and its PPD passes cupstestppd in that root, the service
#     tarn-printer.service starts the packaged tarn-printer, and removing the
#     package leaves the root as it was
set -euo pipefail
mode=$1
deb=$2
shift 2

check_contents() {
  local listing problems
  listing=$(dpkg-deb -c "$deb")
  problems=$(awk '
    $2 != "root/root" { print "not owned by root: " $0 }
    $1 ~ /^-/ {
      path = substr($6, 2)
      program = path ~ "^/usr/bin/" || path ~ "^/usr/lib/tarn/[^.]*$" || path ~ "^/usr/lib/cups/filter/"
      if ($1 != (program ? "-rwxr-xr-x" : "-rw-r--r--")) print "mode " $1 ": " path
    }
    $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "mode " $1 ": " $6 }' <<< "$listing")
  local actual expected
  actual=$(awk '$1 !~ /^d/ { entry = substr($6, 2); if ($7 == "->") entry = entry " -> " $8; print entry }' \
    <<< "$listing" | LC_ALL=C sort)
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  if [ "$actual" != "$expected" ] || [ -n "$problems" ]; then
    echo "$listing"
    diff <(echo "$expected") <(echo "$actual") | sed -n 's/^</missing:/p; s/^>/unexpected:/p'
    [ -z "$problems" ] || echo "$problems"
    exit 1
  fi
  echo "$deb holds the $# files expected"
}

check_lintian() {
  if ! command -v lintian > /dev/null; then
    echo "lintian is not installed (scripts/install-packages.sh --tests installs it)"
    exit 77
  fi
  local report status=0
  report=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || status=$?
  echo "$report"
  if [ "$status" -ne 0 ] || grep -q '^[EW]: ' <<< "$report"; then
    echo "lintian found errors or warnings (status $status)"
    exit 1
  fi
  echo "lintian: no error and no warning"
}

check_install() {
  local source=$1 built_tarn=$2 built_view="" built_filter="" built_raster="" option
  shift 2
  for option in "$@"; do
    case $option in
      view=*) built_view=${option#view=} ;;
      cups=*) built_filter=${option#cups=} ;;
      raster=*) built_raster=${option#raster=} ;;
    esac
  done
  if [ "$(id -u)" -ne 0 ]; then
    echo "installing into a throw-away root with dpkg needs root"
    exit 77
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  local root=$work/root admin=$work/root/var/lib/dpkg
  mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
  touch "$admin/status"
  local before
  before=$(cd "$root" && find . ! -path './var/lib/dpkg/*' | LC_ALL=C sort)
  # The root has no other package, so the dependencies are the host's.
  dpkg --root="$root" --log="$work/dpkg.log" --force-depends -i "$deb"

  cd "$source"
  local font failures=0
  for font in A B C D; do
    local packaged=$work/packaged-$font built=$work/built-$font
    TARN_PRINTER=$packaged.pcl "$root/usr/bin/tarn" -f$font examples/sample.txt > "$packaged.out" 2> "$packaged.console"
    TARN_PRINTER=$built.pcl "$built_tarn" -f$font examples/sample.txt > "$built.out" 2> "$built.console"
    if [ -s "$packaged.out" ] || ! grep -q '^ The end\.' "$packaged.console" ||
      grep -Eq 'Runtime error|FontFile|Unrecognized|Illegal' "$packaged.console"; then
      echo "the packaged tarn -f$font did not print cleanly:"
      cat "$packaged.out" "$packaged.console"
      failures=$((failures + 1))
    fi
    cmp "$packaged.console" "$built.console" || failures=$((failures + 1))
    cmp "$packaged.pcl" "$built.pcl" || failures=$((failures + 1))
    [ -s "$packaged.pcl" ] || failures=$((failures + 1))

    if [ -n "$built_view" ]; then
      "$root/usr/bin/tarn-view" -o "$packaged-%d.png" "$packaged.pcl" 2> "$packaged.view" ||
        failures=$((failures + 1))
      "$built_view" -o "$built-%d.png" "$packaged.pcl" 2> "$built.view" || failures=$((failures + 1))
      if [ "$(sed "s|$packaged|SHEET|" "$packaged.view")" != "$(sed "s|$built|SHEET|" "$built.view")" ] ||
        ! grep -q '^tarn-view: sheet 1: ' "$packaged.view" || grep -qv '^tarn-view: sheet [0-9]*: ' "$packaged.view"; then
        echo "the packaged tarn-view drew font $font otherwise:"
        cat "$packaged.view"
        failures=$((failures + 1))
      fi
      local sheet
      for sheet in "$built"-*.png; do
        cmp "$sheet" "$packaged-${sheet##*-}" || failures=$((failures + 1))
      done
    fi
  done

  if [ -n "$built_filter" ]; then
    # A job as the scheduler starts it: job id, user, title, copies, options, file.
    local job=(7 user sample 1 "" examples/sample.txt)
    env -u PPD "$root/usr/lib/cups/filter/tarn-cups" "${job[@]}" > "$work/packaged.job" 2> "$work/packaged.messages" ||
      failures=$((failures + 1))
    env -u PPD "$built_filter" "${job[@]}" > "$work/built.job" 2> "$work/built.messages" || failures=$((failures + 1))
    if ! cmp "$work/packaged.job" "$work/built.job" || ! cmp "$work/packaged.messages" "$work/built.messages" ||
      [ ! -s "$work/packaged.job" ] || grep -q '^ERROR:' "$work/packaged.messages"; then
      echo "the packaged CUPS filter made another job:"
      cat "$work/packaged.messages"
      failures=$((failures + 1))
    fi
    if [ -n "$built_raster" ] && command -v gs > /dev/null; then
      # A page of CUPS raster as the scheduler's converters make it for the queue.
      printf '%%!PS\n/Helvetica findfont 40 scalefont setfont 90 600 moveto (Raster) show\n100 100 400 300 rectfill showpage\n' |
        gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=cups -r300 -dcupsBitsPerColor=1 -dcupsColorSpace=3 \
          -sOutputFile="$work/page.ras" - > /dev/null
      local raster_job=(8 user page 1 "" "$work/page.ras")
      "$root/usr/lib/cups/filter/tarn-raster" "${raster_job[@]}" > "$work/packaged.raster" 2> "$work/packaged.raster-messages" ||
        failures=$((failures + 1))
      "$built_raster" "${raster_job[@]}" > "$work/built.raster" 2> "$work/built.raster-messages" || failures=$((failures + 1))
      if ! cmp "$work/packaged.raster" "$work/built.raster" || [ ! -s "$work/packaged.raster" ] ||
        ! grep -q '^PAGE: 1 1$' "$work/packaged.raster-messages"; then
        echo "the packaged raster filter made another job:"
        cat "$work/packaged.raster-messages"
        failures=$((failures + 1))
      fi
    fi
    # The PPD names the filter in the filter directory of the installed root.
    if command -v cupstestppd > /dev/null; then
      cupstestppd -R "$root" "$root/usr/share/ppd/tarn/tarn.ppd" || failures=$((failures + 1))
    fi
  fi
  # The service starts the packaged printer application, by its link.
  local unit=$root/usr/lib/systemd/system/tarn-printer.service
  if [ -f "$unit" ]; then
    local program
    program=$(sed -n 's/^ExecStart=\([^ ]*\) server .*/\1/p' "$unit")
    if [ -z "$program" ] || [ ! -x "$root$program" ] || ! grep -qx 'Restart=on-failure' "$unit" ||
      ! grep -qx 'Wants=avahi-daemon.socket' "$unit" || grep -q '^Requires=' "$unit"; then
      echo "the unit does not run the packaged tarn-printer as a service should:"
      cat "$unit"
      failures=$((failures + 1))
    fi
  fi
  [ "$failures" -eq 0 ] || exit 1

  dpkg --root="$root" --log="$work/dpkg.log" -r tarn
  local after leftovers
  after=$(cd "$root" && find . ! -path './var/lib/dpkg/*' | LC_ALL=C sort)
  leftovers=$(find "$admin/info" -name 'tarn.*')
  if [ "$after" != "$before" ] || [ -n "$leftovers" ] ||
    dpkg-query --admindir="$admin" -W -f='${db:Status-Status}\n' tarn 2> /dev/null | grep -qv not-installed; then
    echo "removing the package left behind:"
    diff <(echo "$before") <(echo "$after") || true
    echo "$leftovers"
    dpkg-query --admindir="$admin" -s tarn || true
    exit 1
  fi
  echo "installed, printed in fonts A to D, previewed${built_filter:+, filtered} and removed without a trace"
}

case $mode in
  contents) check_contents "$@" ;;
  lintian) check_lintian ;;
  install) check_install "$@" ;;
  *) echo "unknown check $mode" >&2; exit 2 ;;
esac
