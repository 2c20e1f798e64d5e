#!/usr/bin/env bash
# A Windows DLL or program must need nothing beside itself: it may import
# only from DLLs that every Windows system has (the C++ runtime, libgcc and
# the threads library are linked in statically).
set -euo pipefail
system_dlls='^(KERNEL32|msvcrt|ADVAPI32|USER32|ntdll)\.dll$'
status=0
for file in "$@"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/ {print $3}' | sort -u)
  foreign=$(echo "$imports" | grep -Eiv "$system_dlls" || true)
  if [ -n "$foreign" ]; then
    echo "$file needs DLLs beside itself:" $foreign >&2
    status=1
  else
    echo "$file imports only from system DLLs:" $imports
  fi
done
exit $status
