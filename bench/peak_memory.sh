#!/usr/bin/env bash
# bench/peak_memory.sh [BINARY] — the peak resident set size of the release
# program over a session that visits every screen and popup
# (bench/visit_every_screen.txt), headless, from a first run, at
# 1080 x 1920 and at 1536 x 2048, with the simulated rewarded video.
# Uses /usr/bin/time -v.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release/ondrix}
for size in 1080x1920 1536x2048; do
  saves=$(mktemp -d)
  log=$(mktemp)
  if ! /usr/bin/time -v "$bin" --headless --seed 5 --lang en-US --ads simulated --size "$size" \
      --save-dir "$saves" --script "$root/bench/visit_every_screen.txt" 2>"$log" >/dev/null; then
    cat "$log" >&2
    rm -rf "$saves" "$log"
    exit 1
  fi
  kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  echo "$size: peak RSS $((kb / 1024)) MB ($kb kB)"
  rm -rf "$saves" "$log"
done
