#!/usr/bin/env bash
# Installs what the tests need, then builds and runs the whole test suite
# through ctest twice: under AddressSanitizer and UndefinedBehaviorSanitizer
# (build/test), and optimised as the game ships (build/release-test), where
# the machine is fastest. ONDRIX_BUILDS names the builds to run ("test",
# "release-test"; default both); arguments go to ctest. Each test has a time
# limit (ctest --timeout; the long tests carry their own), so a test that
# hangs fails with its name.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${ONDRIX_BUILDS:-test release-test}
"$root/tools/setup.sh" tests
for kind in $builds; do
  "$root/tools/build.sh" "$kind"
done
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failed=()
for kind in $builds; do
  echo "ondrix: running the suite (build/$kind)"
  (cd "$root/build/$kind" &&
    ctest --output-on-failure --no-tests=error --timeout 300 -j "${ONDRIX_JOBS:-$(nproc)}" "$@") ||
    failed+=("$kind")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "ondrix: the suite failed in: ${failed[*]}" >&2
  exit 1
fi
