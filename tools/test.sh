#!/usr/bin/env bash
# Builds the flavours and runs every test: the native build with address and
# undefined-behaviour sanitizers, the optimised native build's watch test, the
# 32-bit x86 build under user-mode emulation, the Windows DLLs (win32 and
# win64, each tested under Wine), the concurrency tests under ThreadSanitizer,
# then each fuzz target for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
tools/install-deps.sh
tools/check-layering.sh
# Layout as .clang-format says.
tools/check-format.sh

tools/configure.sh native
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
# The checks of .clang-tidy over the framework, with the native compile commands.
tools/check-tidy.sh build "$jobs"

# The optimised native build, with no sanitizer or emulator between the host
# and its memory: serve --watch's hundred reloads are bounded by resident
# memory here.
tools/configure.sh release
cmake --build build-release -j"$jobs" --target zun-host zun-party-demo zun-test-plugin-as-party-demo
ctest --test-dir build-release -R HostServeWatch --output-on-failure

tools/configure.sh x86
cmake --build build-x86 -j"$jobs"
ctest --test-dir build-x86 --output-on-failure -j"$jobs"

tools/check-exports.sh build/lib/zun-parties.so build-x86/lib/zun-parties.so \
  build/lib/zun-test-plugin.so build-x86/lib/zun-test-plugin.so
tools/check-exports.sh build/lib/zun-party-demo.so build-x86/lib/zun-party-demo.so

# Windows: every test program of both flavours runs under Wine, one Wine
# process per program, with one Wine server per prefix kept up for all; among
# them zun-host.exe serves the example plugin DLL to curl over loopback. The
# 32-bit flavour is the production DLL; its Wine loader runs under qemu-i386,
# and when this machine cannot run it the command fails with the reason.
tools/configure.sh win32
cmake --build build-win32 -j"$jobs"
tools/check-exports.sh build-win32/bin/zun-parties.dll
tools/check-dll-imports.sh build-win32/bin/zun-parties.dll build-win32/bin/zun-loader.exe
tools/win32-exec.sh
tools/wine-prefix.sh win32
ctest --test-dir build-win32 --output-on-failure -j"$jobs"
tools/windows-loads.sh win32

tools/configure.sh win64
cmake --build build-win64 -j"$jobs"
tools/check-exports.sh build-win64/bin/zun-parties.dll
tools/wine-prefix.sh win64
ctest --test-dir build-win64 --output-on-failure -j"$jobs"
tools/windows-loads.sh win64

# ThreadSanitizer cannot share a build with AddressSanitizer: the tests that
# run threads against each other get a flavour of their own.
# Those tests carry a CTest label ending in "-threads" (cmake/ZunTargets.cmake).
tools/configure.sh tsan
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L threads --output-on-failure -j"$jobs"
tools/fuzz.sh "${ZUN_FUZZ_SECONDS:-30}"
