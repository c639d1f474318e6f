#!/usr/bin/env bash
# bench/playtest_all.sh [BINARY] — the whole playtest a designer runs for the
# greedy bot: every row, 1,000 games each, on 4 cores (taskset -c 0-3, four
# worker processes); median wall time of 5 runs, and the peak memory of one
# (/usr/bin/time -v). The goal is under 30 s.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release/ondrix}
args=(--playtest all --games 1000 --bot greedy --jobs 4)
times=()
for _ in $(seq 5); do
  start=$(date +%s%N)
  taskset -c 0-3 "$bin" "${args[@]}" >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "--playtest all --games 1000 --bot greedy on 4 cores: median ${sorted[2]} ms over 5 runs (min ${sorted[0]} ms, max ${sorted[4]} ms)"
/usr/bin/time -v taskset -c 0-3 "$bin" "${args[@]}" 2>&1 >/dev/null | grep -E 'Maximum resident|Elapsed'
