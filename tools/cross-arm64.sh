#!/usr/bin/env bash
# tools/cross-arm64.sh [--no-test] [--no-package] [--no-shots] — the game for 64-bit ARM
# (the Linux phones that run Debian), built on this x86-64 Debian 12 machine:
#
#  1. installs Debian's aarch64 cross compiler, qemu-user-static and
#     mmdebstrap, after checking with apt that nothing installed would be
#     removed or changed;
#  2. lets the kernel run arm64 programs through qemu (binfmt_misc), so
#     programs the tests start run as they would on a phone;
#  3. makes build/arm64-sysroot, an arm64 Debian 12 root holding the arm64
#     libraries the game links, their development files and dpkg-dev (the
#     machine's own packages stay as they are: a root of its own never asks
#     the machine's amd64 libraries to move to another version);
#  4. builds the program, the tests and the benchmarks into build/arm64
#     with cmake/aarch64-linux-gnu.cmake;
#  5. runs the whole arm64 test suite under emulation, with the dummy video
#     and audio drivers and the soak and kill tests shortened;
#  6. makes the arm64 package, build/arm64-package/ondrix_<version>_arm64.deb
#     (tools/package.sh: its dependencies computed inside the root, by the
#     root's own dpkg-shlibdeps under qemu) and checks it with lintian;
#  7. takes headless screenshots (the title, a level mid-explosion, the
#     shop, at 1080 x 1920) from the arm64 and the x86-64 program and holds
#     them to 2/255 a channel of each other.
#
# ONDRIX_JOBS sets the build's and the tests' parallelism (default 4: under
# emulation each test takes a whole core for far longer than natively).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ONDRIX_JOBS:-4}
run_tests=1 run_package=1 run_shots=1
for arg in "$@"; do
  case "$arg" in
    --no-test) run_tests=0 ;;
    --no-package) run_package=0 ;;
    --no-shots) run_shots=0 ;;
    *) echo "usage: tools/cross-arm64.sh [--no-test] [--no-package] [--no-shots]" >&2; exit 2 ;;
  esac
done
say() { echo "cross-arm64: $*"; }
die() { echo "cross-arm64: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "run as root (it installs packages and sets up binfmt_misc)"
[ "$(dpkg --print-architecture)" = amd64 ] || die "this machine is not amd64"

# 1. The machine's tools, only if apt would remove or change nothing installed.
tools=(g++-aarch64-linux-gnu qemu-user-static mmdebstrap arch-test)
missing=()
for pkg in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$pkg")
done
"$root/tools/setup.sh"
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  plan=$(apt-get install -s --no-install-recommends "${missing[@]}" 2>&1) ||
    die "apt cannot install ${missing[*]}: $(grep -E '^E:' <<<"$plan" | head -n 1)"
  # "Remv x" removes, "Inst x [old version]" replaces an installed package.
  changes=$(grep -E '^Remv |^Inst [^ ]+ \[' <<<"$plan" || true)
  [ -z "$changes" ] || die "installing ${missing[*]} would change installed packages:
$changes"
  say "installing ${missing[*]}"
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# 2. arm64 programs run through qemu, also those a test starts and those
# run inside the arm64 root (the interpreter is held open: flag F).
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" ||
    die "cannot mount binfmt_misc: arm64 programs cannot run here"
  conf=/usr/lib/binfmt.d/qemu-aarch64.conf
  [ -f "$conf" ] || die "$conf is missing (qemu-user-static)"
  cat "$conf" >"$binfmt/register" || die "cannot register qemu-aarch64 with binfmt_misc"
fi

# 3. The arm64 root: made again when the list of what it holds changes.
sysroot="$root/build/arm64-sysroot"
arm64_packages=(libsdl2-dev libsdl2-mixer-dev librsvg2-dev libcairo2-dev libpango1.0-dev
  libfontconfig-dev libnotify-dev nlohmann-json3-dev libgtest-dev libgmock-dev
  libbenchmark-dev libstdc++-12-dev dpkg-dev)
stamp="$root/build/arm64-sysroot.packages"
mkdir -p "$root/build"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "${arm64_packages[*]}" ]; then
  say "making the arm64 Debian 12 root in build/arm64-sysroot (a few minutes)"
  rm -rf "$sysroot" "$stamp"
  include=$(IFS=,; echo "${arm64_packages[*]}")
  log="$root/build/arm64-sysroot.log"
  if ! mmdebstrap --mode=root --arch=arm64 --variant=minbase --include="$include" \
      --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/locale/*' \
      --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-include=/usr/share/doc/*/copyright' \
      bookworm "$sysroot" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    die "making the arm64 root failed (log: $log)"
  fi
  # A link to /usr/lib/... means the machine's own files to the linker:
  # every absolute link inside the root points within it instead.
  while IFS= read -r link; do
    target=$(readlink "$link")
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
  done < <(find "$sysroot/usr" -type l -lname '/*')
  echo "${arm64_packages[*]}" >"$stamp"
fi
# qemu -L looks for every absolute path in the root first, and takes the
# root's file when there is one: the root's /dev/ptmx, with no terminals
# mounted beside it, would be a terminal that can not be opened. As a link
# into its empty pts/ it is no file, and the machine's own is opened.
ln -sfn pts/ptmx "$sysroot/dev/ptmx"

# 4. The arm64 build: program, tests, benchmarks.
build="$root/build/arm64"
log="$root/build/arm64.log"
mkdir -p "$build"
if [ ! -f "$build/build.ninja" ]; then
  if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
      -DONDRIX_ARM64_SYSROOT="$sysroot" >"$log" 2>&1; then
    cat "$log" >&2
    die "configuring the arm64 build failed (log: $log)"
  fi
fi
say "building build/arm64 (-j $jobs)"
if ! cmake --build "$build" -j "$jobs" >"$log" 2>&1; then
  grep -E 'error:|Error [0-9]|undefined reference' "$log" | head -n 40 >&2 || true
  die "the arm64 build failed (log: $log)"
fi
file -b "$build/ondrix" | grep -q 'ARM aarch64' || die "build/arm64/ondrix is not an arm64 program"

# Everything an arm64 program of this build needs to run here.
export QEMU_LD_PREFIX="$sysroot"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0

# 5. The whole suite under emulation. The soak and the kill tests are bound
# by the wall clock: under qemu the program is many times slower, so the
# monkey plays for less time, each kill of the program leaves it longer to
# reach its game (with fewer kills in all), and a saving child is killed
# within 60 ms of its start rather than 6 ms.
if [ "$run_tests" = 1 ]; then
  say "running the arm64 tests under qemu (-j $jobs)"
  export ONDRIX_SOAK_SECONDS=${ONDRIX_SOAK_SECONDS:-20}
  export ONDRIX_KILLS=${ONDRIX_KILLS:-24} ONDRIX_KILL_WINDOW=${ONDRIX_KILL_WINDOW:-20}
  export ONDRIX_SAVE_KILL_WINDOW=${ONDRIX_SAVE_KILL_WINDOW:-0.06}
  if ! (cd "$build" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 1800 \
      >"$root/build/arm64-tests.log" 2>&1); then
    status=1
  fi
  # ctest's closing lines: the count, then what failed or did not run (and why it was skipped).
  sed -n '/tests passed\|tests failed/,$p' "$root/build/arm64-tests.log"
  [ "$status" = 0 ] || say "some arm64 tests failed (log: build/arm64-tests.log)"
fi

# 6. The arm64 package, its dependencies those of the root's libraries.
if [ "$run_package" = 1 ]; then
  if ! ONDRIX_JOBS=$jobs "$root/tools/package.sh" --arch arm64 --build-dir "$build" \
      --out "$root/build/arm64-package"; then
    status=1
  fi
fi

# 7. The same pictures from both programs.
if [ "$run_shots" = 1 ]; then
  ONDRIX_JOBS=$jobs "$root/tools/build.sh" release
  shots="$root/build/arm64-shots"
  rm -rf "$shots"
  mkdir -p "$shots"
  if ! python3 "$root/tools/compare_shots.py" --max 2 --out "$shots" \
      "$root/build/release/ondrix" "$build/ondrix"; then
    status=1
  fi
fi
exit "$status"
