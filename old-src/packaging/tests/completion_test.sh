#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Completes command lines with the bash completion of tarn and tarn-view, as
# bash would call it, and compares the offered words.
# usage: completion_test.sh COMPLETION_DIRECTORY
set -euo pipefail
completions=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch notes.txt 'two words.txt' job.pcl
mkdir examples

# Outside a real completion compopt refuses to run; record what it is asked.
compopt() { options+=("$*"); }
source "$completions/tarn.bash"
source "$completions/tarn-view.bash"

failures=0
# check FUNCTION "EXPECTED WORDS (one per line)" WORD...: completes the last word.
check() {
  local function=$1 expected=$2
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  options=()
  "$function"
  local offered
  offered=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
  if [ "$offered" != "$(printf '%s\n' "$expected" | LC_ALL=C sort)" ]; then
    echo "completing [$*]: expected"
    printf '  %s\n' "$expected"
    echo "but got"
    printf '  %s\n' "${COMPREPLY[@]}"
    failures=$((failures + 1))
  fi
}

check _tarn $'-fA\n-fB\n-fC\n-fD' tarn -f
check _tarn $'-FA\n-FB\n-FC\n-FD' tarn -F
check _tarn '-fc' tarn notes.txt -fc
check _tarn '-fC' tarn -fC notes.txt -fC
check _tarn '' tarn -fx
check _tarn $'-oP\n-oL' tarn notes.txt -o
check _tarn '-ol' tarn -ol
check _tarn $'-b\n-f\n-i\n-m\n-n\n-o\n-p\n-l' tarn -
check _tarn '' tarn -b6
check _tarn '' tarn -m2 -p1 -l
check _tarn $'notes.txt' tarn -fA no
check _tarn $'two words.txt' tarn tw
check _tarn $'examples\njob.pcl\nnotes.txt\ntwo words.txt' tarn -ol ''
check _tarn_view $'letter\na4' tarn-view --paper ''
check _tarn_view 'a4' tarn-view job.pcl --paper a
check _tarn_view $'--paper' tarn-view --pa
check _tarn_view $'-r\n--paper\n-o\n--upright\n-j\n--font\n--help' tarn-view -
check _tarn_view '' tarn-view -j ''
check _tarn_view '' tarn-view job.pcl --jobs 1
check _tarn_view $'job.pcl' tarn-view -r 150 jo
check _tarn_view $'notes.txt' tarn-view --font no
check _tarn_view $'150' tarn-view -r 15
check _tarn_view $'-o' tarn-view job.pcl -o
check _tarn_view $'examples\njob.pcl\nnotes.txt\ntwo words.txt' tarn-view -o ''

# Both are registered for their commands.
complete -p tarn | grep -q -- '-F _tarn tarn' || { echo "tarn has no completion"; failures=$((failures + 1)); }
complete -p tarn-view | grep -q -- '-F _tarn_view tarn-view' || {
  echo "tarn-view has no completion"
  failures=$((failures + 1))
}
[ "$failures" -eq 0 ] || exit 1
echo "completions as expected"
