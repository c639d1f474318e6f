#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it.
# Every argument goes to the game: tools/play.sh --size 540x960 --lang fr
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" game
"$root/tools/build.sh" release
exec "$root/build/release/ondrix" --data-dir "$root/data" "$@"
