#!/usr/bin/env bash
# Installs the framework from a build folder into a fresh prefix, builds
# tests/package/tiny_plugin against the installed package as a project of its
# own, checks that the module exports only its entry, and loads it with
# zun-loader (through EMULATOR when the build is for another machine).
# Usage: package_test.sh BUILD_DIR C++_COMPILER [TOOLCHAIN_FILE [EMULATOR...]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
compiler=$2
toolchain=${3:-}
emulator=("${@:4}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
configure=(cmake -S "$here/tiny_plugin" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix"
           -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Debug)
[ -n "$toolchain" ] && configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
command -v ninja >/dev/null && configure+=(-G Ninja)
"${configure[@]}" >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

module="$work/build/tiny-plugin.so"
exported=$(nm -D --defined-only "$module" | awk '{print $3}')
if [ "$exported" != "load_tiny_plugin" ]; then
  echo "tiny-plugin.so exports more or other than load_tiny_plugin:" >&2
  echo "$exported" >&2
  exit 1
fi

output=$("${emulator[@]}" "$build/bin/zun-loader" "$module" 18.0.0 load_tiny_plugin)
echo "$output"
grep -q "^plugin 'tiny-plugin' speaks plugin API 18.0.0$" <<<"$output"
grep -q "^API: 1 functions, 22 types, 6 events$" <<<"$output"
grep -q "^unloaded$" <<<"$output"
