#!/usr/bin/env bash
# A plugin module must export exactly one dynamic symbol, its entry
# load_<short name>: the short name is the module's file name without ".so",
# with every "-" written as "_" (zun-parties.so exports load_zun_parties).
set -euo pipefail
status=0
for module in "$@"; do
  name=$(basename "$module" .so)
  entry="load_${name//-/_}"
  exported=$(nm -D --defined-only "$module" | awk '{print $3}' | sort)
  if [ "$exported" != "$entry" ]; then
    echo "$module exports more or other than $entry:" >&2
    echo "$exported" >&2
    status=1
  else
    echo "$module exports $entry only"
  fi
done
exit $status
