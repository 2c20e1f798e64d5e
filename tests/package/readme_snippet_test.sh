#!/usr/bin/env bash
# The README's "Writing a plugin" text, built as it stands: its C++ and CMake
# snippets (each marked "<!-- snippet FILE -->" before its fence) become a
# project of their own, built against the installed framework. The module must
# export only its entry; a Linux module is then loaded by zun-host (through
# EMULATOR when the build is for another machine), which calls GetParty.
# Usage: readme_snippet_test.sh BUILD_DIR C++_COMPILER TOOLCHAIN_FILE README ZUN_HOST [EMULATOR...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package_lib.sh"
build=$(cd "$1" && pwd)
compiler=$2
toolchain=$3
readme=$4
zun_host=$5
emulator=("${@:6}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# snippet FILE: the fenced block that follows the README's marker for FILE.
snippet() {
  local text
  text=$(awk -v marker="<!-- snippet $1 -->" '
    $0 == marker { state = 1; next }
    state == 1 && /^```/ { state = 2; next }
    state == 2 && /^```/ { exit }
    state == 2 { print }' "$readme")
  [ -n "$text" ] || { echo "the README has no snippet marked for $1" >&2; return 1; }
  printf '%s\n' "$text"
}

mkdir "$work/plugin"
snippet my_plugin.cpp >"$work/plugin/my_plugin.cpp"
{
  echo "cmake_minimum_required(VERSION 3.24)"
  echo "project(my_plugin LANGUAGES CXX)"
  snippet CMakeLists.txt
} >"$work/plugin/CMakeLists.txt"

build_installed_plugin "$build" "$compiler" "$toolchain" "$work/plugin" "$work"
module=$(built_module "$work" my-plugin)
"$here/../../tools/check-exports.sh" "$module"
[[ "$module" == *.so ]] || exit 0  # a Windows DLL: its export table is what is checked here

# call METHOD PATH: zun-host's answer, then "exit N".
call() {
  local status=0
  "${emulator[@]}" "$zun_host" call "$1" "$2" "$module" || status=$?
  echo "exit $status"
}
expect() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3" >&2
    return 1
  fi
  echo "ok $1"
}
expect "GetParty answers the party" 'status 200
{
  "id": "p1",
  "members": [
    "ann",
    "bo"
  ]
}
exit 0' "$(call GET /v1/parties/p1)"
expect "GetParty answers NotFound" 'status 404
No party has the id p2
exit 1' "$(call GET /v1/parties/p2)"
