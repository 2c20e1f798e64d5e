#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's own prefix and Wine's
# diagnostics off, passing the program's exit status through: 64-bit by
# default, 32-bit with --win32 (a 32-bit prefix of its own; the 32-bit loader
# runs under qemu-i386, see tools/win32-exec.sh). CTest of both Windows
# flavours runs every test program through this script.
# Usage: tools/wine-run.sh [--win32] PROGRAM [ARGUMENT...]; the PROGRAM
# wineserver runs the prefix's Wine server instead.
set -euo pipefail
cache=${XDG_CACHE_HOME:-$HOME/.cache}
if [ "${1:-}" = --win32 ]; then
  shift
  export WINEARCH=win32
  export WINEPREFIX=${ZUN_WINE32_PREFIX:-$cache/zun-wine32}
  wine=/usr/lib/wine/wine
else
  export WINEPREFIX=${WINEPREFIX:-$cache/zun-wine64}
  wine=$(command -v wine64 || true)
  [ -n "$wine" ] || wine=/usr/lib/wine/wine64
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
[ "${1:-}" != wineserver ] || exec /usr/lib/wine/wineserver "${@:2}"
exec "$wine" "$@"
