#!/usr/bin/env bash
# tools/render/compare_screens.sh BEFORE AFTER [WxH]... — plays the same
# session through every screen (tools/render/every_screen.txt) with two
# builds of the program, headless, and compares their screenshots: each
# pair must agree within 2/255 on every channel of every pixel. Prints the
# largest difference of each screen; exits 1 if one is larger. Sizes
# default to 480x800 and 1080x1920.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
before=$(realpath "${1:?the program before}")
after=$(realpath "${2:?the program after}")
shift 2
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(480x800 1080x1920)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
worst=0
for size in "${sizes[@]}"; do
  for side in before after; do
    bin=$before
    [ "$side" = after ] && bin=$after
    mkdir -p "$work/$size/$side/save"
    (cd "$work/$size/$side" &&
      "$bin" --headless --seed 7 --lang en-US --ads simulated --size "$size" \
        --save-dir "$work/$size/$side/save" --script "$root/tools/render/every_screen.txt" \
        >/dev/null)
  done
  for shot in "$work/$size/before"/*.png; do
    name=$(basename "$shot")
    other="$work/$size/after/$name"
    [ -f "$other" ] || { echo "$size $name: missing after" >&2; exit 1; }
    read -r steps over < <(python3 "$root/tools/render/compare_pictures.py" "$shot" "$other")
    echo "$size $name: largest difference $steps/255 ($over pixels past 2/255)"
    [ "$steps" -gt "$worst" ] && worst=$steps
  done
done
echo "largest difference over every screen: $worst/255"
[ "$worst" -le 2 ]
