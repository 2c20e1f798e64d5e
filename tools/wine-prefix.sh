#!/usr/bin/env bash
# Makes a flavour's Wine prefix ready for the test programs and keeps its Wine
# server up for them: the prefix is created once, a crash ends the program at
# once instead of waiting in Wine's debugger, and the server stays up while
# the programs start one after another (each start would otherwise pay for a
# new server). Usage: tools/wine-prefix.sh win32|win64
set -euo pipefail
here=$(dirname "$0")
case "${1:-}" in
  win32) run=("$here/wine-run.sh" --win32) ;;
  win64) run=("$here/wine-run.sh") ;;
  *) echo "usage: tools/wine-prefix.sh win32|win64" >&2; exit 2 ;;
esac
# Started first, so that every program below and after connects to it; it
# lingers this long after its last program ends. A server already up stays.
"${run[@]}" wineserver -p60 2>/dev/null || true
"${run[@]}" wineboot --init >/dev/null 2>&1 || true
"${run[@]}" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
  /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1
