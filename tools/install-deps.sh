#!/usr/bin/env bash
# Installs what both build flavours, the tests, the fuzzers and the benchmarks need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

native_packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libbenchmark-dev
  rapidjson-dev libyaml-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  libfmt-dev nlohmann-json3-dev libmsgpack-cxx-dev libyaml-cpp-dev libspdlog-dev
  chromium nodejs
)
# The reference host (zun-host serve, on Boost.Beast) and its end-to-end tests.
native_packages+=(libboost-dev curl wrk)
x86_packages=(g++-multilib qemu-user libyaml-dev:i386)

# The Windows flavours: MinGW-w64 cross compilers, Wine, cross-built libyaml.
"$(dirname "$0")"/install-windows-deps.sh

missing=()
for p in "${native_packages[@]}" "${x86_packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# Debian's npm only where the Node.js installed brings none of its own.
command -v npm >/dev/null 2>&1 || dpkg -s npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The explorer's browser test drives Debian's Chromium with the pinned
# puppeteer-core, which never downloads a browser of its own.
explorer_tests="$(dirname "$0")/../tests/explorer"
installed_lock="$explorer_tests/node_modules/.installed-lock.json"
if ! cmp -s "$explorer_tests/package-lock.json" "$installed_lock"; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix "$explorer_tests" --no-audit --no-fund --loglevel=error
  cp "$explorer_tests/package-lock.json" "$installed_lock"
fi

# The OpenAPI tools of the test command: linter, type generator, TypeScript
# compiler and JSON Schema validator, pinned in their own lock file.
openapi_tests="$(dirname "$0")/../tests/openapi"
installed_lock="$openapi_tests/node_modules/.installed-lock.json"
if ! cmp -s "$openapi_tests/package-lock.json" "$installed_lock"; then
  npm ci --prefix "$openapi_tests" --no-audit --no-fund --loglevel=error
  cp "$openapi_tests/package-lock.json" "$installed_lock"
fi
