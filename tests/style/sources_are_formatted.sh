#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every C++ file that git tracks is laid out as the checked-in .clang-format
# says, so that one brace style holds across the tree. Skipped where
# clang-format or git (a source tree that is no checkout) is missing.
set -uo pipefail
source_dir=${1:-$(dirname "$0")/../..}
cd "$source_dir" || exit 1
command -v clang-format > /dev/null || { echo "clang-format is not installed"; exit 77; }
git rev-parse --is-inside-work-tree > /dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
status=0
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run --Werror "$file" > /dev/null 2>&1; then
    echo "not formatted: $file (run clang-format -i $file)"
    status=1
  fi
done < <(git ls-files -z -- '*.cc' '*.h')
exit $status
