#!/usr/bin/env bash
# Runs a Windows program under Wine (64-bit) with the project's own prefix and
# Wine's diagnostics off, passing the program's exit status through. CTest of
# the win64 flavour runs every test program through this script.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zun-wine64}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
exec "$wine" "$@"
