#!/usr/bin/env bash
# tools/install/make_screenshots.sh [PROGRAM [OUT_DIR]]
# Takes the software centre's screenshots with the game itself, headless at
# 1080 x 1920 in English: the title, a level under way and the shop, from the
# scripts and the profile in tools/install/screenshots/. PROGRAM defaults to
# the release build (built when missing), OUT_DIR to that same folder, where
# the pictures are kept in the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
shots="$root/tools/install/screenshots"
program=${1:-}
out=${2:-$shots}
if [ -z "$program" ]; then
  "$root/tools/build.sh" release
  program="$root/build/release/ondrix"
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for shot in title level shop; do
  rm -rf "$work/save"
  mkdir -p "$work/save"
  cp "$shots/profile.json" "$work/save/Vessa.json"
  mode=()
  [ "$shot" = level ] && mode=(--level 5)
  if ! "$program" --headless --size 1080x1920 --lang en-US --seed 7 --save-dir "$work/save" \
      --data-dir "$root/data" "${mode[@]}" --script "$shots/$shot.txt" \
      --screenshot "$work/$shot.png" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "ondrix: the $shot screenshot failed" >&2
    exit 1
  fi
  mv "$work/$shot.png" "$out/$shot.png"
done
echo "ondrix: screenshots in $out"
