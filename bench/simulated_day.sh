#!/usr/bin/env bash
# bench/simulated_day.sh [BINARY] — a simulated day (--frames 5184000,
# headless) on every screen a run can open at once: the title with the
# gift's sparkles and without, a level, the busiest level, the skin shop and
# the tutorial. Wall time and peak memory of each (/usr/bin/time). The goal
# is under 15 s each; the script fails when one is over.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release/ondrix}
goal=15
saves=$(mktemp -d)
trap 'rm -rf "$saves"' EXIT
late=0
day() {
  local what=$1 profile=$2 out
  shift 2
  echo "{\"player0\":{\"hasValidatedConsent\":true,\"locale\":0$profile}}" >"$saves/Vessa.json"
  out=$(/usr/bin/time -f '%e %M' "$bin" --headless --save-dir "$saves" --frames 5184000 "$@" 2>&1 |
    tail -n 1)
  local seconds=${out% *} kb=${out#* }
  printf '%-34s %6.2f s, peak RSS %d MB\n' "$what:" "$seconds" $((kb / 1024))
  awk -v s="$seconds" -v g="$goal" 'BEGIN { exit !(s < g) }' || late=1
}
rested=",\"hasRetrievedDailyReward\":true,\"latestUpdateOnDailyReward\":$(($(date +%s) * 1000))"
day "the title, a gift waiting" ""
day "the title at rest" "$rested"
day "level 1" "$rested" --level 1
day "level 24 (the busiest chains)" "$rested" --level 24
day "the skin shop" "$rested" --skins
day "the tutorial" "$rested" --tutorial
[ "$late" = 0 ] || { echo "a simulated day took $goal s or more" >&2; exit 1; }
