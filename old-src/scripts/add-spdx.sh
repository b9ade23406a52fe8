#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence line at the top of every source and script file, in the comment
# form of each kind of file, after a #! line or a PPD's first line.
#   scripts/add-spdx.sh FILE...   adds it to these files where it is missing
#   scripts/add-spdx.sh           adds it to every file tracked by git that needs it
#   scripts/add-spdx.sh --check   lists the tracked files that lack it; fails if any does
set -euo pipefail
identifier='SPDX-License-Identifier: GPL-3.0-or-later'

# The comment that carries the line in FILE; nothing for files that need none
# (documentation, data, test inputs).
comment_for() {
  case $1 in
    fuzz/corpus/* | */fuzz/corpus/*) ;;
    *.cc | *.cpp | *.c | *.h | *.hpp | *.drv) echo '//' ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.bash) echo '#' ;;
    *.[1-8]) echo '.\"' ;;
    *.ppd | *.ppd.in) echo '*%' ;;
    *) if [ "$(head -c 2 "$1")" = '#!' ]; then echo '#'; fi ;;
  esac
}

# Whether the first line must stay first: an interpreter line, or the line
# a PPD file has to begin with.
keeps_first_line() {
  local first
  first=$(head -n 1 "$1")
  [[ $first == '#!'* || $first == '*PPD-Adobe:'* ]]
}

# Prints the line FILE should carry if it lacks it.
missing_line() {
  local comment line
  comment=$(comment_for "$1")
  [ -n "$comment" ] || return 0
  line="$comment $identifier"
  if keeps_first_line "$1"; then
    [ "$(sed -n 2p "$1")" = "$line" ] || echo "$line"
  else
    [ "$(head -n 1 "$1")" = "$line" ] || echo "$line"
  fi
}

add_line() {
  local line
  line=$(missing_line "$1")
  [ -n "$line" ] || return 0
  if keeps_first_line "$1"; then
    LINE=$line perl -i -pe 'print "$ENV{LINE}\n" if $. == 2; $. = 0 if eof' "$1"
    # A file of one line only: the line goes after it.
    [ "$(sed -n 2p "$1")" = "$line" ] || printf '%s\n' "$line" >> "$1"
  else
    LINE=$line perl -i -pe 'print "$ENV{LINE}\n" if $. == 1; $. = 0 if eof' "$1"
    [ -s "$1" ] || printf '%s\n' "$line" > "$1"
  fi
  echo "$1"
}

tracked_files() {
  git ls-files -z | while IFS= read -r -d '' file; do
    [ -f "$file" ] && [ ! -L "$file" ] && printf '%s\n' "$file"
  done
}

case ${1:-} in
  --check)
    if ! top=$(git rev-parse --show-toplevel 2> /dev/null); then
      echo "not a git checkout: nothing to check"
      exit 77
    fi
    cd "$top"
    lacking=0
    while IFS= read -r file; do
      if [ -n "$(missing_line "$file")" ]; then
        echo "$file: no '$identifier' line at the top"
        lacking=$((lacking + 1))
      fi
    done < <(tracked_files)
    if [ "$lacking" -gt 0 ]; then
      echo "$lacking files lack the licence line; scripts/add-spdx.sh FILE... adds it"
      exit 1
    fi
    echo "every source and script file carries the licence line"
    ;;
  "")
    cd "$(git rev-parse --show-toplevel)"
    while IFS= read -r file; do add_line "$file"; done < <(tracked_files)
    ;;
  *)
    for file in "$@"; do add_line "$file"; done
    ;;
esac
