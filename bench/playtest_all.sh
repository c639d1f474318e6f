#!/usr/bin/env bash
# bench/playtest_all.sh [BINARY] — the whole playtest a designer runs for the
# greedy bot: every row, 1,000 games each, on 4 cores (one worker process
# each); median wall time of 5 runs, and the peak memory of one
# (/usr/bin/time -v). The goal is under 30 s.
#
# The cores are ONDRIX_CORES (a list as taskset takes it: "4-7", "0,2,4,6"),
# else the first four this process may run on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release/ondrix}

# The cores of a list ("0-2,5"), one a line.
expand() {
  local part
  IFS=, read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
if [ -n "${ONDRIX_CORES:-}" ]; then
  cores=$(expand "$ONDRIX_CORES" | paste -sd,)
else
  cores=$(expand "$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)" | head -n 4 | paste -sd,)
fi
count=$(tr , '\n' <<<"$cores" | wc -l)
taskset -c "$cores" true 2>/dev/null || { echo "cannot run on cores '$cores'" >&2; exit 2; }
args=(--playtest all --games 1000 --bot greedy --jobs "$count")
times=()
for _ in $(seq 5); do
  start=$(date +%s%N)
  taskset -c "$cores" "$bin" "${args[@]}" >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "--playtest all --games 1000 --bot greedy on cores $cores: median ${sorted[2]} ms over 5 runs (min ${sorted[0]} ms, max ${sorted[4]} ms)"
/usr/bin/time -v taskset -c "$cores" "$bin" "${args[@]}" 2>&1 >/dev/null | grep -E 'Maximum resident|Elapsed'
