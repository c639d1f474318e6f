#!/usr/bin/env bash
# tools/package.sh [--arch ARCH] [--build-dir DIR] [--out DIR]
#
# Makes the Debian package of the game, ondrix_<version>_<arch>.deb, from
# CMake's own install rules (cpack -G DEB), and checks it with lintian when
# lintian is installed. Without --build-dir it builds the release
# (build/release, as tools/play.sh does) and packs it; with --build-dir it
# packs that build folder, built first if anything in it is out of date,
# such as a cross build for another Debian architecture (arm64, armhf, ...:
# the build's own, which --arch may name too). Against a root of that
# architecture (tools/cross-arm64.sh makes build/arm64-sysroot) the
# dependencies are computed inside the root, through qemu-user; else that
# architecture's libraries must be installed here for dpkg-shlibdeps to
# find. The package goes to --out (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: tools/package.sh [--arch ARCH] [--build-dir DIR] [--out DIR]" >&2
  exit 2
}
arch="" dir="" out="$root/build"
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) [ $# -ge 2 ] || usage; arch=$2; shift 2 ;;
    --build-dir) [ $# -ge 2 ] || usage; dir=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    *) usage ;;
  esac
done
# A Debian architecture is a short lower-case name; nothing else reaches a command.
if [ -n "$arch" ] && ! [[ "$arch" =~ ^[a-z0-9][a-z0-9-]{0,31}$ ]]; then
  echo "ondrix: not a Debian architecture: ${arch:0:40}" >&2
  exit 2
fi

"$root/tools/setup.sh"
if [ -z "$dir" ]; then
  [ -f "$root/build/release/build.ninja" ] || echo "ondrix: building the release (a few minutes the first time)"
  "$root/tools/build.sh" release
  dir="$root/build/release"
else
  dir=$(cd "$dir" && pwd)
  if ! cmake --build "$dir" -j "${ONDRIX_JOBS:-$(nproc)}" >"$dir.package.log" 2>&1; then
    tail -n 20 "$dir.package.log" >&2
    echo "ondrix: the build in $dir failed (log: $dir.package.log)" >&2
    exit 1
  fi
fi
if [ ! -f "$dir/CPackConfig.cmake" ]; then
  echo "ondrix: $dir is not a configured build folder of the game" >&2
  exit 1
fi

host=$(dpkg --print-architecture)
# A cross build knows its target's architecture: --arch may only agree with it.
built=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$dir/CPackConfig.cmake")
if [ -n "$built" ] && [ -n "$arch" ] && [ "$arch" != "$built" ]; then
  echo "ondrix: $dir is a build for $built, not $arch" >&2
  exit 1
fi
arch=${arch:-${built:-$host}}
flags=(-G DEB --config "$dir/CPackConfig.cmake" -B "$out/package"
       -D "CPACK_DEBIAN_PACKAGE_ARCHITECTURE=$arch")
if [ "$arch" != "$host" ] && ! grep -q '^set(CPACK_PROJECT_CONFIG_FILE ' "$dir/CPackConfig.cmake"; then
  # Without a root of its own (CPackInRoot.cmake runs dpkg-shlibdeps in
  # it), the build's libraries are this machine's of that architecture:
  # dpkg-shlibdeps reads their dependencies.
  eval "$(dpkg-architecture -a "$arch" -s 2>/dev/null)"
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)  # apt installs a package named by a path, not a bare name
log="$out/package.log"
echo "ondrix: packing $dir for $arch"
if ! cpack "${flags[@]}" >"$log" 2>&1; then
  grep -E 'Error|error' "$log" | head -n 20 >&2 || tail -n 20 "$log" >&2
  echo "ondrix: cpack failed (log: $log)" >&2
  exit 1
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$dir/CPackConfig.cmake")
deb="ondrix_${version}_${arch}.deb"
mv "$out/package/$deb" "$out/$deb"

if command -v lintian >/dev/null; then
  # lintian's remark on running as root is no finding about the package.
  lintian "$out/$deb" 2>&1 | grep -v 'running with root privileges' >"$out/lintian.log" || true
  cat "$out/lintian.log"
  if grep -q '^E: ' "$out/lintian.log"; then
    echo "ondrix: lintian found errors in $out/$deb" >&2
    exit 1
  fi
fi
echo "ondrix: $out/$deb"
echo "install it with: sudo apt install $out/$deb"
