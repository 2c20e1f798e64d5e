#!/usr/bin/env bash
# End-to-end test of the explorer page: starts zun-host serve --watch on a
# free loopback port with copies of the given plugins, checks the loopback
# guard with curl, then runs the browser test (headless Chromium), which
# replaces the last plugin's module with STAND_IN, and stops the host.
#   run_browser_test.sh ZUN_HOST OUT_DIR STAND_IN PLUGIN...
set -euo pipefail
host_program=$1
out_dir=$2
stand_in=$3
shift 3
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out_dir"
# The watched modules are copies, which the browser test may replace.
rm -rf "$out_dir/modules"
mkdir -p "$out_dir/modules"
modules=()
for plugin in "$@"; do
  cp "$plugin" "$out_dir/modules/"
  modules+=("$out_dir/modules/$(basename "$plugin")")
done

served="$out_dir/serve.out"
"$host_program" serve --watch --port 0 "${modules[@]}" >"$served" 2>"$out_dir/serve.err" &
host_pid=$!
stop_host() {
  kill -TERM "$host_pid" 2>/dev/null || true
  wait "$host_pid" 2>/dev/null || true
}
trap stop_host EXIT

port=""
for _ in $(seq 1 300); do
  port=$(sed -n 's|.*serving on http://127.0.0.1:\([0-9]*\).*|\1|p' "$served")
  [ -n "$port" ] && break
  kill -0 "$host_pid" 2>/dev/null || { cat "$out_dir/serve.err" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "zun-host did not start" >&2; exit 1; }
base="http://127.0.0.1:$port"

failures=0
# expect LABEL STATUS [curl arguments...]: the answer's status must be STATUS.
expect() {
  local label=$1 wanted=$2
  shift 2
  local got
  got=$(curl -s -o "$out_dir/curl.body" -D "$out_dir/curl.headers" -w '%{http_code}' "$@")
  if [ "$got" = "$wanted" ]; then
    echo "ok - $label ($got)"
  else
    echo "not ok - $label: status $got, expected $wanted: $(cat "$out_dir/curl.body")"
    failures=$((failures + 1))
  fi
  if grep -qi '^access-control-' "$out_dir/curl.headers"; then
    echo "not ok - $label: answered with a CORS header"
    failures=$((failures + 1))
  fi
}
count_parties() { curl -s "$base/parties" | { grep -o '"id"' || true; } | wc -l; }

expect "the page" 200 "$base/"
expect "the page by localhost" 200 "http://localhost:$port/"
expect "a foreign Host header" 403 -H "Host: attacker.example:$port" "$base/"
expect "a foreign Host header on the API" 403 -H "Host: attacker.example:$port" "$base/_host/api"
expect "another port in the Host header" 403 -H "Host: 127.0.0.1:1" "$base/_host/api"
before=$(count_parties)
expect "a cross-origin POST" 403 -H "Origin: https://attacker.example" \
  -H "Content-Type: application/json" --data '{"name": "forged"}' "$base/parties"
expect "a cross-origin preflight" 403 -X OPTIONS -H "Origin: https://attacker.example" \
  -H "Access-Control-Request-Method: POST" "$base/parties"
expect "a cross-origin event" 403 -H "Origin: https://attacker.example" \
  -H "Content-Type: application/json" --data '{}' "$base/_host/events/OnJsonApiEvent"
if [ "$(count_parties)" != "$before" ]; then
  echo "not ok - a refused request reached the plugin"
  failures=$((failures + 1))
fi
expect "a cross-origin GET still reads" 200 -H "Origin: https://attacker.example" "$base/parties"
expect "a POST from curl without an Origin" 201 \
  -H "Content-Type: application/json" --data '{"name": "from curl"}' "$base/parties"
expect "a POST from the page's own origin" 201 -H "Origin: $base" \
  -H "Content-Type: application/json" --data '{"name": "from the page"}' "$base/parties"

status=0
node --test-reporter=tap "$here/explorer_browser_test.mjs" --url "$base" --out "$out_dir" \
  --module "${modules[-1]}" --stand-in "$stand_in" || status=$?
[ "$failures" -eq 0 ] || status=1
exit $status
