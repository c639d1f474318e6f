#!/usr/bin/env bash
# tools/build.sh release|test — configures and builds one build folder.
# Prints CMake's own output only when something fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?release or test}
case "$kind" in
  release) dir="$root/build/release"; flags=(-DCMAKE_BUILD_TYPE=Release -DONDRIX_TESTS=OFF) ;;
  test) dir="$root/build/test"; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDRIX_SANITIZE=ON -DONDRIX_WERROR=ON) ;;
  *) echo "usage: tools/build.sh release|test" >&2; exit 2 ;;
esac
log="$dir.log"
mkdir -p "$dir"
if [ ! -f "$dir/build.ninja" ]; then
  if ! cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    echo "ondrix: configuring the $kind build failed (log: $log)" >&2
    exit 1
  fi
fi
if ! cmake --build "$dir" -j "${ONDRIX_JOBS:-$(nproc)}" >"$log" 2>&1; then
  grep -E 'error:|Error [0-9]|undefined reference' "$log" | head -n 40 >&2 || true
  echo "ondrix: the $kind build failed (log: $log)" >&2
  exit 1
fi
