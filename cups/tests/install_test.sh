#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed filter and PPD: the filter is a link to tarn-cups beside
# tarn, the PPD passes cupstestppd with that filter in place.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
# shellcheck source=../../tests/support/test_cleanup.sh
. "$(dirname "$0")/../../tests/support/test_cleanup.sh"
make_test_dir tarn-install-test
root=$work
cmake --install "$build" --prefix "$root/usr" > /dev/null
filter=$root/usr/lib/cups/filter/tarn-cups
test -L "$filter" || { echo "FAILED: $filter is not a link"; exit 1; }
[ "$(dirname "$(readlink -f "$filter")")" = "$(dirname "$(readlink -f "$root/usr/bin/tarn")")" ] ||
  { echo "FAILED: tarn-cups does not lie beside tarn"; exit 1; }
test -s "$root/usr/share/man/man8/tarn-cups.8" || { echo "FAILED: no manual page"; exit 1; }
ppd=$root/usr/share/ppd/tarn/tarn.ppd
command -v cupstestppd > /dev/null || { echo "SKIPPED: cupstestppd is not installed (cups-client)"; exit 77; }
cupstestppd -W all -R "$root" "$ppd" || { echo "FAILED: cupstestppd"; exit 1; }
echo "PASSED: installed filter and PPD"
