#!/usr/bin/env bash
# tools/build.sh release|test — configures and builds one build folder.
# One line per stage it has to run, with the build's progress; silent when
# the folder is already up to date. CMake's own output goes to a log, shown
# only when something fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?release or test}
case "$kind" in
  release) dir="$root/build/release"; flags=(-DCMAKE_BUILD_TYPE=Release -DONDRIX_TESTS=OFF) ;;
  test) dir="$root/build/test"; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDRIX_SANITIZE=ON -DONDRIX_WERROR=ON) ;;
  *) echo "usage: tools/build.sh release|test" >&2; exit 2 ;;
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

# Ninja's "[done/total]" lines become the progress, once a step other than
# CMake's look over the source tree shows there is something to build:
# one line kept up to date on a terminal, a line every tenth of the way in
# a log. Nothing to build: nothing is said.
progress() {
  local tty=0
  [ -t 1 ] && tty=1
  awk -v tty="$tty" -v title="ondrix: building Ondrix ($kind, $jobs jobs)$first" '
    match($0, /^\[[0-9]+\/[0-9]+\]/) {
      if ($0 ~ /Re-checking globbed directories/) next
      if (!started) { print title; started = 1 }
      split(substr($0, 2, RLENGTH - 2), n, "/")
      # CMake re-running itself makes ninja count again from the start.
      if (n[2] != total) { total = n[2]; next_pct = 0 }
      pct = int(100 * n[1] / n[2])
      if (tty) { printf "\r  %d/%d steps (%d%%)", n[1], n[2], pct; fflush() }
      else if (pct >= next_pct) { printf "  %d/%d steps (%d%%)\n", n[1], n[2], pct; fflush(); next_pct = pct - pct % 10 + 10 }
    }
    END { if (tty && started) printf "\n" }'
}
if ! cmake --build "$dir" -j "$jobs" 2>&1 | tee "$log" | progress; then
  grep -E 'error:|Error [0-9]|undefined reference' "$log" | head -n 40 >&2 || true
  echo "ondrix: the $kind build failed (log: $log)" >&2
  exit 1
fi
