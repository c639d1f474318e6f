#!/usr/bin/env bash
# Installs whichever Debian packages of tools/debian-packages.txt are missing.
# Quick when everything is there; one clear line when something cannot be had.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

missing=()
while IFS= read -r pkg; do
  pkg=${pkg%%#*}
  pkg=${pkg//[[:space:]]/}
  [ -n "$pkg" ] || continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < "$here/debian-packages.txt"

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "ondrix: missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
  exit 1
fi

echo "ondrix: installing ${#missing[@]} Debian package(s) the game needs: ${missing[*]}"
log=$(mktemp)
export DEBIAN_FRONTEND=noninteractive
if ! apt-get update -qq >"$log" 2>&1; then
  echo "ondrix: apt-get update failed: $(tail -n 1 "$log")" >&2
  exit 1
fi
if ! apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
  echo "ondrix: could not install the packages: $(grep -E '^E:' "$log" | head -n 1)" >&2
  exit 1
fi
rm -f "$log"
