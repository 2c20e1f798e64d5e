# Shared by the package tests (sourced): the framework installed from a build
# folder into a fresh prefix, and a plugin project built against it as a
# repository of its own would build it, with the build's compiler and toolchain.

# build_installed_plugin BUILD_DIR C++_COMPILER TOOLCHAIN_FILE SOURCE_DIR WORK_DIR
# Installs BUILD_DIR into WORK_DIR/prefix and builds SOURCE_DIR in WORK_DIR/build;
# on failure prints the configure or build log and returns 1.
build_installed_plugin() {
  local build=$1 compiler=$2 toolchain=$3 source=$4 work=$5
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  # The package is named by its folder: a cross toolchain searches for
  # packages only below its own system root.
  local config
  config=$(find "$work/prefix" -name zun-partiesConfig.cmake -print -quit)
  local configure=(cmake -S "$source" -B "$work/build" -Dzun-parties_DIR="$(dirname "$config")"
                   -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Debug)
  [ -n "$toolchain" ] && configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
  command -v ninja >/dev/null && configure+=(-G Ninja)
  "${configure[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; return 1; }
  cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; return 1; }
}

# built_module WORK_DIR TARGET: the path of the plugin module TARGET built by
# build_installed_plugin (TARGET.so, or TARGET.dll beside the programs).
built_module() {
  local candidate
  for candidate in "$1/build/$2.so" "$1/build/bin/$2.dll"; do
    [ -f "$candidate" ] && { echo "$candidate"; return 0; }
  done
  echo "no module $2 was built in $1/build" >&2
  return 1
}
