#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Jobs per second through a tarn queue: JOBS one-page jobs from CLIENTS
# clients over IPP on the loopback port, through the scheduler, tarn-cups
# and tarn, to a loopback printer; timed from the first job sent until the
# last one has completed. Needs root, like the queue tests.
#   queue_benchmark.sh BUILD_DIR [JOBS] [CLIENTS]
set -euo pipefail
build_dir=$(cd "$1" && pwd)
jobs=${2:-200}
clients=${3:-4}
. "$(dirname "$0")/cups_server.sh"
start_server "$build_dir"
add_queue q1
make_texts
head -n 40 "$work/files/russian-utf8.txt" > "$work/files/page.txt"
chmod 644 "$work/files/page.txt"
start=$(date +%s.%N)
pids=()
for client in $(seq "$clients"); do
  (for _ in $(seq $((jobs / clients))); do submit q1 -t bench "$work/files/page.txt" > /dev/null; done) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
submitted=$(date +%s.%N)
wait_for_jobs 600
end=$(date +%s.%N)
count=$(received q1 | wc -l)
awk -v n="$count" -v s="$start" -v m="$submitted" -v e="$end" 'BEGIN {
  printf "%d jobs in %.2f s (all sent after %.2f s): %.1f jobs per second\n", n, e - s, m - s, n / (e - s) }'
