#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The banner's fixed "Version" text and the manual pages' footers must name
# the project version that the package carries.
# usage: version_test.sh TARN VERSION MANUAL_PAGE...
set -euo pipefail
tarn=$1
version=$2
shift 2
failures=0

banner=$(NO_COLOR=1 "$tarn" 2>&1 < /dev/null || true)
if ! grep -Eq "^ │ +Version ${version//./\\.} +│$" <<< "$banner"; then
  echo "the banner does not say Version $version:"
  grep -i version <<< "$banner" || echo "$banner"
  failures=$((failures + 1))
fi
for page in "$@"; do
  heading=$(grep -m1 '^\.TH ' "$page")
  if [[ $heading != *"\"tarn $version\""* ]]; then
    echo "$page: $heading does not name tarn $version"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
