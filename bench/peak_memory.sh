#!/usr/bin/env bash
# bench/peak_memory.sh [BINARY] — the peak resident set size of the release
# program over a session that visits every screen and popup
# (bench/visit_every_screen.txt), from a first run, at 1080 x 1920 and at
# 1536 x 2048, with the simulated rewarded video: headless, and in a window
# under Xvfb (a machine without a GPU: the renderer it chooses there, said
# with --verbose) when xvfb-run is at hand. Uses /usr/bin/time -v.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release/ondrix}

# peak KIND SIZE: the peak in kB of one session, headless or in a window.
peak() {
  local kind=$1 size=$2 saves log
  saves=$(mktemp -d)
  log=$(mktemp)
  local run=("$bin" --seed 5 --lang en-US --ads simulated --size "$size" --save-dir "$saves"
    --script "$root/bench/visit_every_screen.txt" --verbose)
  local ok=0
  if [ "$kind" = headless ]; then
    /usr/bin/time -v "${run[@]}" --headless 2>"$log" >/dev/null || ok=$?
  else
    local w=${size%x*} h=${size#*x}
    xvfb-run -a -s "-screen 0 $((w + 64))x$((h + 64))x24" \
      /usr/bin/time -v "${run[@]}" 2>"$log" >/dev/null || ok=$?
  fi
  if [ "$ok" != 0 ]; then
    cat "$log" >&2
    rm -rf "$saves" "$log"
    return 1
  fi
  if [ "$kind" = window ]; then
    grep -m1 'drawing with' "$log" | sed 's/^ondrix: /  the window: /' >&2
  fi
  awk -F': ' '/Maximum resident set size/ {print $2}' "$log"
  rm -rf "$saves" "$log"
}

for size in 1080x1920 1536x2048; do
  headless=$(peak headless "$size")
  echo "$size headless: peak RSS $((headless / 1024)) MB ($headless kB)"
  if command -v xvfb-run >/dev/null; then
    window=$(peak window "$size")
    echo "$size window: peak RSS $((window / 1024)) MB ($window kB), $(((window - headless) / 1024)) MB over headless"
  fi
done
