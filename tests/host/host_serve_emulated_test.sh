#!/usr/bin/env bash
# zun-host of another architecture or system (the 32-bit Linux one under
# qemu, the Windows one under Wine) serving the example plugin to curl on this
# machine's loopback: describe, call, serve, and the clean stop.
# Usage: host_serve_emulated_test.sh "EMULATOR" ZUN_HOST DEMO_MODULE STOP_SIGNAL
set -uo pipefail
emulator=$1
zun_host=$2
demo=$3
stop_signal=$4
source "$(dirname "$0")/host_e2e_lib.sh"

# shellcheck disable=SC2086
described=$($emulator "$zun_host" describe "$demo" 2>"$work/describe.err")
expect_contains "describe lists the routes" "POST    /parties  CreateParty" "$described"
# shellcheck disable=SC2086
called=$($emulator "$zun_host" call GET /parties "$demo" 2>"$work/call.err")
expect_contains "call answers" "200" "$called"

# shellcheck disable=SC2086
$emulator "$zun_host" serve --port 0 "$demo" >"$work/serve.out" 2>"$work/serve.log" &
host_pid=$!
base=""
for _ in $(seq 1 600); do
  base=$(sed -nE 's#.*(http://127\.0\.0\.1:[0-9]+).*#\1#p' "$work/serve.out" | tr -d '\r')
  [ -n "$base" ] && break
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$base" ]; then
  cat "$work/serve.log" >&2
  fail "zun-host serve did not start"
  finish
fi
json=(-H 'Content-Type: application/json')
expect_eq "an empty list" '200 []' "$(request GET /parties)"
expect_contains "a party created" '201 {' "$(request POST /parties "${json[@]}" -d '{"name":"Launch","privacy":"Public"}')"
expect_contains "and listed" '"name":"Launch"' "$(request GET /parties)"
expect_eq "HEAD on a function" "200" "$(curl -s -I -o /dev/null -w '%{http_code}' "$base/parties")"
expect_contains "the API description" '"name":"CreateParty"' "$(request GET /_host/api)"
expect_contains "the explorer page" "200 <!doctype html>" "$(request GET /)"
expect_eq "a chunked body past the limit" "413" \
  "$(head -c 2000000 /dev/zero | curl -s -o /dev/null -w '%{http_code}' -H 'Transfer-Encoding: chunked' \
    --data-binary @- "${json[@]}" "$base/parties")"

kill "-$stop_signal" "$host_pid" 2>/dev/null
status=0
for _ in $(seq 1 100); do
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$host_pid" 2>/dev/null; then
  fail "zun-host still runs 10 s after SIG$stop_signal"
  kill -KILL "$host_pid" 2>/dev/null
fi
wait "$host_pid" || status=$?
host_pid=""
expect_eq "zun-host exits 0 after SIG$stop_signal" "0" "$status"
expect_contains "the plugin unloaded" "unloaded zun-party-demo" "$(tr -d '\r' <"$work/serve.log")"
finish
