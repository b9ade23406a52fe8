#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each one for a while on a
# copy of its seed corpus (the committed corpus is never written to).
#
# Usage: fuzz/run.sh [SECONDS_PER_TARGET] [BUILD_DIR]
#   SECONDS_PER_TARGET  how long each target runs, 15 by default
#   BUILD_DIR           the clang build tree, build-fuzz by default
#
# Inputs kept in fuzz/regressions/<target>/ are run once each before fuzzing.
# The script fails as soon as a target crashes, leaks, trips a sanitizer or
# breaks one of its invariants; the input that did it is left in
# BUILD_DIR/fuzz-artifacts/ and its name is printed.

set -euo pipefail

seconds="${1:-15}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-build-fuzz}"
case "$build" in
  /*) ;;
  *) build="$root/$build" ;;
esac

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTARN_FUZZ=ON -DTARN_BUILD_FONTS=OFF -DTARN_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_WERROR=ON >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

# The longest input each target is given: a font must be able to cross the
# 4096-byte block boundary; text lines must be able to pass 255 bytes.
declare -A maxLength=(
  [command_line]=512
  [text_reader]=4096
  [text_source]=4096
  [font_download]=8192
  [pcl_parser]=4096
  [pcl_interpreter]=4096
  [raster_writer]=4096
)

# Every input must run within these limits, sanitizers and all: a few
# kilobytes that take seconds or hundreds of megabytes are a fault found.
# tarn-view's memory is bounded whatever the job (its worst inputs of this
# length stay under 400 MB with the sanitizer's quarantine), and a
# 4096-byte job of its most costly characters takes a few seconds here.
timeoutSeconds=10
rssLimitMegabytes=512

artifacts="$build/fuzz-artifacts"
work="$build/fuzz-work"
mkdir -p "$artifacts"
status=0
for target in command_line text_reader text_source font_download pcl_parser pcl_interpreter raster_writer; do
  binary="$build/fuzz/fuzz_$target"
  if [[ ! -x "$binary" ]]; then
    echo "fuzz: $target not built (tarn-view is not part of this build), skipped"
    continue
  fi
  regressions="$root/fuzz/regressions/$target"
  if [[ -d "$regressions" ]] && compgen -G "$regressions/*" >/dev/null; then
    echo "fuzz: $target: regression inputs"
    if ! "$binary" -runs=1 -timeout="$timeoutSeconds" -rss_limit_mb="$rssLimitMegabytes" "$regressions"/* >"$build/fuzz-$target-regressions.log" 2>&1; then
      tail -n 40 "$build/fuzz-$target-regressions.log"
      echo "fuzz: $target FAILED on a regression input (log: $build/fuzz-$target-regressions.log)"
      status=1
      continue
    fi
  fi
  rm -rf "$work/$target"
  mkdir -p "$work/$target"
  cp "$root/fuzz/corpus/$target"/* "$work/$target/"
  echo "fuzz: $target for ${seconds}s"
  log="$build/fuzz-$target.log"
  if "$binary" -max_total_time="$seconds" -max_len="${maxLength[$target]}" -timeout="$timeoutSeconds" -rss_limit_mb="$rssLimitMegabytes" \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$work/$target" >"$log" 2>&1; then
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$log" | sed "s/^/fuzz: $target: /"
  else
    tail -n 60 "$log"
    echo "fuzz: $target FAILED (log: $log; inputs: $artifacts/$target-*)"
    status=1
  fi
done
exit "$status"
