#!/usr/bin/env bash
# Loads each plugin DLL of a Windows flavour with zun-loader.exe under Wine,
# the way the core loads it: the plugin, the tests' plugin and the example
# plugin, each through its own entry. Usage: tools/windows-loads.sh win32|win64
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  win32) run=(tools/wine-run.sh --win32) ;;
  win64) run=(tools/wine-run.sh) ;;
  *) echo "usage: tools/windows-loads.sh win32|win64" >&2; exit 2 ;;
esac
bin=build-$1/bin
for module in zun-parties zun-test-plugin zun-party-demo; do
  "${run[@]}" "$bin/zun-loader.exe" "$bin/$module.dll" 18.0.0 "load_${module//-/_}"
done
