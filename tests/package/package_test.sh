#!/usr/bin/env bash
# Installs the framework from a build folder into a fresh prefix, builds
# tests/package/tiny_plugin against the installed package as a project of its
# own, checks that the module exports only its entry, and loads it with
# zun-loader (through EMULATOR when the build is for another machine).
# Usage: package_test.sh BUILD_DIR C++_COMPILER [TOOLCHAIN_FILE [EMULATOR...]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package_lib.sh"
build=$(cd "$1" && pwd)
compiler=$2
toolchain=${3:-}
emulator=("${@:4}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_installed_plugin "$build" "$compiler" "$toolchain" "$here/tiny_plugin" "$work"
module=$(built_module "$work" tiny-plugin)
"$here/../../tools/check-exports.sh" "$module"

output=$("${emulator[@]}" "$build/bin/zun-loader" "$module" 18.0.0 load_tiny_plugin)
echo "$output"
grep -q "^plugin 'tiny-plugin' speaks plugin API 18.0.0$" <<<"$output"
grep -q "^API: 1 functions, 22 types, 6 events$" <<<"$output"
grep -q "^unloaded$" <<<"$output"
