#!/usr/bin/env bash
# bench/cold_start.sh [BINARY] — from the process start to the first frame of
# the title screen presented, headless at 1080 x 1920 (a returning player:
# the terms accepted), median of 10 runs. The program stops after that first
# frame, so each figure also holds the process's exit: an upper bound.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release/ondrix}
saves=$(mktemp -d)
trap 'rm -rf "$saves"' EXIT
echo '{"player0":{"hasValidatedConsent":true,"locale":0}}' >"$saves/Vessa.json"
# Once to warm the file cache, and to see that the first frame is the title.
"$bin" --headless --size 1080x1920 --save-dir "$saves" --frames 1 --dump-tree "$saves/tree.json"
grep -q '"titleScreen"' "$saves/tree.json" || { echo "the first frame is not the title" >&2; exit 1; }
times=()
for _ in $(seq 10); do
  start=$(date +%s%N)
  "$bin" --headless --size 1080x1920 --save-dir "$saves" --frames 1 >/dev/null
  end=$(date +%s%N)
  times+=($(((end - start) / 1000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=$(((sorted[4] + sorted[5]) / 2))
echo "cold start to the first title frame, 1080x1920 headless: median $((median / 1000)).$(((median % 1000) / 100)) ms over 10 runs (min $((sorted[0] / 1000)) ms, max $((sorted[9] / 1000)) ms)"
