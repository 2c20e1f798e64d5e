#!/usr/bin/env bash
# Configures one build flavour: native (sanitized, build/), x86 (32-bit, build-x86/),
# tsan (ThreadSanitizer, build-tsan/), fuzz (clang + libFuzzer, build-fuzz/),
# bench (optimised, build-bench/), release (optimised, with tests, build-release/), win32 (the 32-bit Windows DLL, build-win32/,
# tests run under 32-bit Wine) or win64 (64-bit Windows, build-win64/, tests
# run under Wine). Usage: tools/configure.sh native|x86|tsan|fuzz|bench|release|win32|win64
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-native}" in
  native)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUN_SANITIZE=ON -DZUN_WERROR=ON ;;
  x86)
    cmake -S . -B build-x86 -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/x86-linux.cmake -DZUN_WERROR=ON -DZUN_BENCH=OFF ;;
  tsan)
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUN_TSAN=ON -DZUN_WERROR=ON -DZUN_BENCH=OFF ;;
  fuzz)
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUN_FUZZ=ON -DZUN_WERROR=ON ;;
  bench)
    cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUN_TESTS=OFF ;;
  release)
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUN_WERROR=ON -DZUN_BENCH=OFF ;;
  win32)
    cmake -S . -B build-win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/win32-mingw.cmake -DZUN_WERROR=ON -DZUN_BENCH=OFF ;;
  win64)
    cmake -S . -B build-win64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/win64-mingw.cmake -DZUN_WERROR=ON -DZUN_BENCH=OFF ;;
  *) echo "usage: tools/configure.sh native|x86|tsan|fuzz|bench|release|win32|win64" >&2; exit 2 ;;
esac
