#!/usr/bin/env bash
# Checks that the C and C++ files git tracks are laid out as .clang-format
# says. Lists the files that are not and exits 1; with --fix, formats them.
# Usage: tools/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
unformatted=()
for file in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then unformatted+=("$file"); fi
done
if ((${#unformatted[@]} > 0)); then
  printf '%s\n' "${unformatted[@]}"
  echo "clang-format: ${#unformatted[@]} of ${#files[@]} files differ (tools/check-format.sh --fix)" >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files as .clang-format says"
