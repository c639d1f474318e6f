#!/usr/bin/env bash
# bench/access_at_rest.sh [BINARY] [RUNS] [SECONDS] — what the screen reader's
# bridge costs, in a window on a private X server (Xvfb): the time from the
# process start to the first frame of the title, and how often the process
# wakes at rest on the title (voluntary context switches of all its threads
# over SECONDS, default 10), with no session bus, with a session bus but no
# accessibility bus, and with an accessibility bus. Medians over RUNS runs
# (default 5). The returning player has the terms accepted and today's gift
# taken, so nothing moves on the title.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release/ondrix}
runs=${2:-5}
seconds=${3:-10}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 9 -screen 0 800x1000x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
python3 - "$bin" "$work" "$runs" "$seconds" <<'PY'
import json, os, re, statistics, subprocess, sys, time

binary, work, runs, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])

def save(folder):
    os.makedirs(folder, exist_ok=True)
    now = time.time() * 1000
    with open(os.path.join(folder, "Vessa.json"), "w") as f:
        json.dump({"player0": {"hasValidatedConsent": True, "locale": 0,
                               "hasRetrievedDailyReward": True,
                               "latestUpdateOnDailyReward": now}}, f)

def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            total += int(re.search(r"voluntary_ctxt_switches:\s+(\d+)", f.read()).group(1))
    return total, len(os.listdir(f"/proc/{pid}/task"))

def environment(kind):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR")}
    env.update(SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=os.path.join(work, "run-" + kind))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    procs = []
    if kind != "no session bus":
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        procs.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        if kind == "accessibility bus":
            # Activated as a desktop's screen reader activates it.
            subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                            "--object-path", "/org/a11y/bus", "--method",
                            "org.a11y.Bus.GetAddress"], env=env, check=True,
                           stdout=subprocess.DEVNULL)
    return env, procs

for kind in ("no session bus", "session bus, no accessibility bus", "accessibility bus"):
    env, procs = environment(kind)
    first, wakes, threads = [], [], []
    try:
        for run in range(runs + 1):
            folder = os.path.join(work, "save-%d" % run)
            save(folder)
            start = time.monotonic()
            r = subprocess.run([binary, "--save-dir", folder, "--frames", "1", "--verbose"],
                               env=env, capture_output=True, text=True, check=True)
            shown = re.search(r"first frame shown at ([0-9.]+) s", r.stderr)
            if not shown:
                sys.exit("no first frame said: " + r.stderr)
            if run:  # the first run warms the file cache
                first.append((float(shown.group(1)) - start) * 1000)
            # At rest on the title, in the real loop.
            game = subprocess.Popen([binary, "--save-dir", folder], env=env,
                                    stderr=subprocess.DEVNULL)
            time.sleep(3)  # its start and the title's first moments, not measured
            before, _ = switches(game.pid)
            time.sleep(seconds)
            after, n = switches(game.pid)
            game.terminate()
            game.wait(30)
            if run:
                wakes.append((after - before) / seconds)
                threads.append(n)
    finally:
        for p in procs:
            p.terminate()
            p.wait(10)
    print(f"{kind}: first title frame median {statistics.median(first):.1f} ms "
          f"(min {min(first):.1f}, max {max(first):.1f}); at rest "
          f"{statistics.median(wakes):.2f} wake-ups a second (min {min(wakes):.2f}, "
          f"max {max(wakes):.2f}), {max(threads)} threads")
PY
