#!/usr/bin/env bash
# Main job: installs what is missing, builds the native flavour, and serves
# zun-parties.so and the example plugin over HTTP on 127.0.0.1 with zun-host
# until stopped (Ctrl-C). The port is $ZUN_PORT, 8765 by default (0: any
# free port).
set -euo pipefail
cd "$(dirname "$0")/.."
port="${ZUN_PORT:-8765}"
tools/install-deps.sh
tools/configure.sh native >/dev/null
cmake --build build --target zun-host zun-parties zun-party-demo

out=$(mktemp)
trap 'rm -f "$out"' EXIT
build/bin/zun-host serve --port "$port" build/lib/zun-parties.so build/lib/zun-party-demo.so >"$out" &
host=$!
trap 'kill -TERM "$host" 2>/dev/null || true' INT TERM
until grep -q 'serving on' "$out" 2>/dev/null; do
  kill -0 "$host" 2>/dev/null || { wait "$host"; exit 1; }
  sleep 0.1
done
base=$(sed -nE 's#.*(http://127\.0\.0\.1:[0-9]+).*#\1#p' "$out")
cat <<TEXT
zun-host serves zun-parties and zun-party-demo at $base (Ctrl-C stops it)

  curl -s -X POST -H 'Content-Type: application/json' -d '{"name":"Launch night","privacy":"Public"}' $base/parties
  curl -s -X PUT -H 'Role: DJ' -d '' $base/parties/1/members/Ada
  curl -s '$base/parties?privacy=Public'

TEXT
wait "$host" || true
wait "$host" 2>/dev/null || true
