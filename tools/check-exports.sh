#!/usr/bin/env bash
# A plugin module must export exactly one dynamic symbol, its entry
# load_<short name>: the short name is the module's file name without ".so"
# (or ".dll"), with every "-" written as "_" (zun-parties.so exports
# load_zun_parties). A Windows DLL is read from its export table (the MinGW
# objdump reads both 32- and 64-bit DLLs).
set -euo pipefail

exported_names() {
  case "$1" in
    *.dll)
      x86_64-w64-mingw32-objdump -p "$1" |
        awk '/^\[Ordinal\/Name Pointer\] Table/ {table = 1; next} table && NF == 0 {table = 0} table {print $NF}' ;;
    *) nm -D --defined-only "$1" | awk '{print $3}' ;;
  esac
}

status=0
for module in "$@"; do
  name=$(basename "$module")
  name=${name%.so}
  name=${name%.dll}
  entry="load_${name//-/_}"
  exported=$(exported_names "$module" | sort)
  if [ "$exported" != "$entry" ]; then
    echo "$module exports more or other than $entry:" >&2
    echo "$exported" >&2
    status=1
  else
    echo "$module exports $entry only"
  fi
done
exit $status
