#!/usr/bin/env bash
# tools/setup.sh game|tests — installs whichever Debian packages of the game's
# list (tools/debian-packages-game.txt: building and playing) are missing, and
# with `tests` those of tools/debian-packages-tests.txt too (the suite, the
# benchmarks, the package and asset tools). A list file may be named instead.
# Quick when everything is there; one clear line when something cannot be had.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=()
for what in "${@:-game}"; do
  case "$what" in
    game) lists+=("$here/debian-packages-game.txt") ;;
    tests) lists+=("$here/debian-packages-game.txt" "$here/debian-packages-tests.txt") ;;
    *) lists+=("$what") ;;
  esac
done

missing=()
while IFS= read -r pkg; do
  pkg=${pkg%%#*}
  pkg=${pkg//[[:space:]]/}
  [ -n "$pkg" ] || continue
  case " ${missing[*]} " in *" $pkg "*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < <(cat "${lists[@]}")

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "ondrix: missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
  exit 1
fi

echo "ondrix: installing ${#missing[@]} Debian package(s): ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
# apt-get update ends well even when no mirror answers; --error-on=any makes
# a list that could not be fetched a failure, said with apt's own line.
if ! apt-get update -qq --error-on=any >"$log" 2>&1; then
  said=$(grep -m 1 -E '^(E|W|Err): *Failed to fetch' "$log" || grep -m 1 -E '^(E|W|Err):' "$log" ||
    tail -n 1 "$log")
  echo "ondrix: could not fetch the package lists: $said" >&2
  exit 1
fi
if ! apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
  echo "ondrix: could not install the packages: $(grep -m 1 -E '^E:' "$log" || tail -n 1 "$log")" >&2
  exit 1
fi
