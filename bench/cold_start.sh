#!/usr/bin/env bash
# bench/cold_start.sh [BINARY] [RUNS] — from the process start to the first
# frame of the title screen shown, headless at 1080 x 1920 (a returning
# player: the terms accepted), and separately to the process's exit (the
# first frame, then everything the program does to stop). Medians over RUNS
# runs (default 10), after one run that warms the file cache.
#
# The time to the first frame is the program's own (--verbose names the
# monotonic clock's time the frame was shown) less the launcher's clock
# just before it starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release/ondrix}
runs=${2:-10}
saves=$(mktemp -d)
trap 'rm -rf "$saves"' EXIT
echo '{"player0":{"hasValidatedConsent":true,"locale":0}}' >"$saves/Vessa.json"
"$bin" --headless --size 1080x1920 --save-dir "$saves" --frames 1 --dump-tree "$saves/tree.json"
grep -q '"titleScreen"' "$saves/tree.json" || { echo "the first frame is not the title" >&2; exit 1; }
python3 - "$bin" "$saves" "$runs" <<'EOF'
import re, statistics, subprocess, sys, time

binary, saves, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
first, done = [], []
for _ in range(runs):
    start = time.monotonic()
    run = subprocess.run([binary, '--headless', '--size', '1080x1920', '--save-dir', saves,
                          '--frames', '1', '--verbose'], capture_output=True, text=True, check=True)
    end = time.monotonic()
    shown = re.search(r'first frame shown at ([0-9.]+) s of the monotonic clock', run.stderr)
    if not shown:
        sys.exit('the program did not say when its first frame showed: ' + run.stderr)
    first.append((float(shown.group(1)) - start) * 1000)
    done.append((end - start) * 1000)
for what, times in (('to the first title frame shown', first), ('to the exit', done)):
    print(f'cold start {what}, 1080x1920 headless: median {statistics.median(times):.1f} ms '
          f'over {runs} runs (min {min(times):.1f} ms, max {max(times):.1f} ms)')
EOF
