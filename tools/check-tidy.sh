#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the framework's sources, the
# subsystem folders, with the compile commands of a configured build.
# Prints each finding once and exits 1 when there is any.
# Usage: tools/check-tidy.sh [build folder, default build] [jobs, default nproc]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
jobs="${2:-$(nproc)}"
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "no $build/compile_commands.json: configure first (tools/configure.sh native)" >&2
  exit 2
fi
folders='platform|diagnostics|binding|builtins|formats|boundary|remoting|plugin'
findings=$(mktemp)
trap 'rm -f "$findings"' EXIT
# The framework's sources as the build compiles them (files of another
# platform are not in its compile commands). GCC-only warning options in those
# commands are not clang-tidy's business.
grep -o '"file": "[^"]*"' "$build/compile_commands.json" | cut -d'"' -f4 |
  grep -E "^$PWD/($folders)/" | sort -u |
  xargs -r -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option 2>/dev/null |
  grep -E '^[^ ].*: (warning|error): ' | sort -u >"$findings" || true
if [[ -s "$findings" ]]; then
  cat "$findings"
  echo "clang-tidy: $(wc -l <"$findings") findings" >&2
  exit 1
fi
echo "clang-tidy: no findings"
