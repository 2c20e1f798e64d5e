#!/usr/bin/env bash
# Installs what the Windows flavours (win32, win64) need: the POSIX-thread
# MinGW-w64 cross compilers, Wine for running the tests of both, and libyaml
# cross-built for both targets from Debian's source package of the version
# the native flavours use. RapidJSON (headers only) is linked into the same
# prefix. Everything cross-built lands in $ZUN_WINDOWS_DEPS (default
# /opt/zun-windows-deps/<triple>). Safe to run again: finished steps are skipped.
# The 32-bit Wine loader runs under qemu-i386 (tools/win32-exec.sh), from the
# release's backports: the release's own qemu (7.2) ignores MAP_FIXED_NOREPLACE,
# which makes every 32-bit Wine start take about a minute and fresh prefixes hang.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

deps_root=${ZUN_WINDOWS_DEPS:-/opt/zun-windows-deps}
yaml_version=0.2.5-1   # Debian's libyaml, as in libyaml-dev
triples=(i686-w64-mingw32 x86_64-w64-mingw32)
packages=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64 wine32:i386 dpkg-dev rapidjson-dev cmake ninja-build)
apt_get=(apt-get -o DPkg::Lock::Timeout=600)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
uris=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[ -n "$uris" ] || uris=http://deb.debian.org/debian

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
qemu_version=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null || echo 0)
new_qemu=0
dpkg --compare-versions "$qemu_version" ge 1:10 || new_qemu=1

dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
backports_file=/etc/apt/sources.list.d/zun-backports.sources
if [ "$new_qemu" = 1 ] && [ ! -f "$backports_file" ]; then
  printf 'Types: deb\nURIs: %s\nSuites: %s-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uris" "$suite" | $SUDO tee "$backports_file" >/dev/null
fi

# apt-get source needs a deb-src entry for the same registry as the binaries.
sources_file=/etc/apt/sources.list.d/zun-debian-src.sources
need_sources=0
[ -f "$sources_file" ] || need_sources=1
need_build=0
for triple in "${triples[@]}"; do
  [ -f "$deps_root/$triple/lib/libyaml.a" ] || need_build=1
done

if [ "$need_sources" = 1 ] && [ "${need_build:-0}" = 1 ]; then
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uris" "$suite" | $SUDO tee "$sources_file" >/dev/null
fi
# The source index comes with an update; building libyaml needs it.
if [ ${#missing[@]} -ne 0 ] || [ "${need_build:-0}" = 1 ] || [ "$new_qemu" = 1 ]; then
  $SUDO "${apt_get[@]}" update -qq
fi
if [ ${#missing[@]} -ne 0 ]; then
  $SUDO "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "$new_qemu" = 1 ]; then
  $SUDO "${apt_get[@]}" install -y -qq --no-install-recommends "qemu-user/$suite-backports"
fi
# binfmt_misc for the 32-bit loader; when that cannot be set up, the line that
# says why is printed here and again by the test command, which then fails.
if [ "$new_qemu" = 1 ]; then
  "$(dirname "$0")"/win32-exec.sh --renew || true
else
  "$(dirname "$0")"/win32-exec.sh || true
fi
# Headers only: the cross compilers must not see the host's /usr/include.
for triple in "${triples[@]}"; do
  $SUDO mkdir -p "$deps_root/$triple/include"
  $SUDO ln -sfn /usr/include/rapidjson "$deps_root/$triple/include/rapidjson"
done
[ "${need_build:-0}" = 1 ] || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq --download-only "libyaml=$yaml_version" >/dev/null)
dsc=$(ls "$work"/libyaml_*.dsc)
(cd "$work" && dpkg-source -x "$dsc" src >/dev/null)
here=$(cd "$(dirname "$0")" && pwd)
for triple in "${triples[@]}"; do
  prefix="$deps_root/$triple"
  [ -f "$prefix/lib/libyaml.a" ] && continue
  case "$triple" in i686-*) toolchain=win32-mingw.cmake ;; *) toolchain=win64-mingw.cmake ;; esac
  cmake -S "$work/src" -B "$work/build-$triple" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/$toolchain" -DZUN_WINDOWS_DEPS="$deps_root" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$work/build-$triple" >/dev/null
  $SUDO cmake --install "$work/build-$triple" >/dev/null
done
