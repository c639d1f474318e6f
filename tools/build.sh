#!/usr/bin/env bash
# tools/build.sh release|test|release-test — configures and builds one
# build folder: the game (release), the suite under the sanitizers (test),
# the suite in an optimised build (release-test).
# One line per stage it has to run, with the build's progress; silent when
# the folder is already up to date. CMake's own output goes to a log, shown
# only when something fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?release, test or release-test}
case "$kind" in
  release) dir="$root/build/release"; flags=(-DCMAKE_BUILD_TYPE=Release -DONDRIX_TESTS=OFF) ;;
  test) dir="$root/build/test"; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDRIX_SANITIZE=ON -DONDRIX_WERROR=ON) ;;
  # The suite as the game ships: optimised, no sanitizers, the faster machine
  # (warnings are held in the test build: GCC 12 at -O3 warns of what can not be).
  release-test) dir="$root/build/release-test"; flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "usage: tools/build.sh release|test|release-test" >&2; exit 2 ;;
esac
jobs=${ONDRIX_JOBS:-$(nproc)}
log="$dir.log"
mkdir -p "$dir"
first=""
if [ ! -f "$dir/build.ninja" ]; then
  first=" — a few minutes the first time"
  echo "ondrix: configuring the $kind build (build/$kind)"
  if ! cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    echo "ondrix: configuring the $kind build failed (log: $log)" >&2
    exit 1
  fi
fi

# Ninja's "[done/total]" lines become the progress (tools/progress.sh).
progress() { bash "$root/tools/progress.sh" "ondrix: building Ondrix ($kind, $jobs jobs)$first"; }
if ! cmake --build "$dir" -j "$jobs" 2>&1 | tee "$log" | progress; then
  grep -E 'error:|Error [0-9]|undefined reference' "$log" | head -n 40 >&2 || true
  echo "ondrix: the $kind build failed (log: $log)" >&2
  exit 1
fi
