#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/add-spdx.sh in a small repository of each kind of file: the check
# names exactly the files that lack the licence line, adding puts it in the
# comment form of each file and after a first line that must stay first, and
# adding again changes nothing.
# usage: add_spdx_test.sh SCRIPT
set -euo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
git init -q .
mkdir -p src fuzz/corpus/reader man tools
printf '#include "a.h"\n\nint a() { return 1; }\n' > src/a.cc
printf '#pragma once\n' > src/a.h
printf 'project(x)\n' > CMakeLists.txt
printf 'message(hi)\n' > tools/render.cmake
printf '#!/usr/bin/env bash\necho hi\n' > tools/run.sh
chmod +x tools/run.sh
printf '#!/bin/sh\n' > tools/ci
printf 'complete -F _x x\n' > tools/x.bash
printf '.TH X 1\n' > man/x.1
printf '*PPD-Adobe: "4.3"\n*FormatVersion: "4.3"\n' > man/x.ppd
printf '// SPDX-License-Identifier: GPL-3.0-or-later\nint b;\n' > src/b.cc
printf '# Notes\n' > README.md
printf '#!not a script, a test input\n' > fuzz/corpus/reader/case_1
printf 'text\n' > notes.txt
git add -A

failures=0
expect() { # expect WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    printf '%s: expected\n%s\nbut got\n%s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

status=0
listed=$("$script" --check | sed -n 's/: no .* line at the top$//p' | LC_ALL=C sort) || status=$?
expect "files the check lists" "$(printf '%s\n' CMakeLists.txt man/x.1 man/x.ppd src/a.cc src/a.h tools/ci \
  tools/render.cmake tools/run.sh tools/x.bash)" "$listed"
status=0
"$script" --check > /dev/null || status=$?
expect "check status with files lacking the line" 1 "$status"

(cd src && "$script" > /dev/null)
id='SPDX-License-Identifier: GPL-3.0-or-later'
expect src/a.cc "$(printf '// %s\n#include "a.h"\n\nint a() { return 1; }' "$id")" "$(cat src/a.cc)"
expect src/a.h "$(printf '// %s\n#pragma once' "$id")" "$(cat src/a.h)"
expect CMakeLists.txt "$(printf '# %s\nproject(x)' "$id")" "$(cat CMakeLists.txt)"
expect tools/run.sh "$(printf '#!/usr/bin/env bash\n# %s\necho hi' "$id")" "$(cat tools/run.sh)"
expect tools/ci "$(printf '#!/bin/sh\n# %s' "$id")" "$(cat tools/ci)"
expect man/x.1 "$(printf '.\\" %s\n.TH X 1' "$id")" "$(cat man/x.1)"
expect man/x.ppd "$(printf '*PPD-Adobe: "4.3"\n*%% %s\n*FormatVersion: "4.3"' "$id")" "$(cat man/x.ppd)"
expect src/b.cc "$(printf '// %s\nint b;' "$id")" "$(cat src/b.cc)"
expect README.md '# Notes' "$(cat README.md)"
expect fuzz/corpus/reader/case_1 '#!not a script, a test input' "$(cat fuzz/corpus/reader/case_1)"
[ -x tools/run.sh ] || { echo "tools/run.sh lost its mode"; failures=$((failures + 1)); }

status=0
"$script" --check > /dev/null || status=$?
expect "check status after adding" 0 "$status"
before=$(git ls-files -z | xargs -0 md5sum)
"$script" > /dev/null
"$script" src/a.cc man/x.ppd > /dev/null
expect "a second run" "$before" "$(git ls-files -z | xargs -0 md5sum)"
[ "$failures" -eq 0 ]
echo "the licence line goes where each kind of file wants it"
