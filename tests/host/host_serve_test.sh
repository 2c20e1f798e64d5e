#!/usr/bin/env bash
# zun-host serve over HTTP with curl, against the test plugin written on the
# boundary records (and zun-parties.so beside it): routing, the host's own
# errors and limits, events, parallel clients, memory, and the graceful stop.
# Usage: host_serve_test.sh ZUN_HOST ZUN_PARTIES_MODULE TEST_PLUGIN_MODULE
set -uo pipefail
zun_host=$1
parties=$2
test_plugin=$3
source "$(dirname "$0")/host_e2e_lib.sh"

start_host "$work/host.log" --max-body 4096 --max-headers 2048 "$parties" "$test_plugin"

# Routing and what the response record says.
expect_eq "GET through a path template" \
  '200 {"method":2,"path":"/echo/x?y=1","headers":"host,user-agent,accept,x-tag","tag":"red","contentType":"","body":"<none>","methodName":""}' \
  "$(request GET '/echo/x?y=1' -H 'X-Tag: red')"
expect_eq "status and headers the function set" "201" "$(request POST /things -d '' | cut -d' ' -f1)"
expect_contains "header the function set" "Location: /things/1" "$(curl -s -i -X POST -d '' "$base/things")"
expect_eq "error without status" '400 {"error":"The thing failed"}' "$(request GET /fail)"
expect_eq "HEAD answered by the GET function" "200" "$(curl -s -I -o /dev/null -w '%{http_code}' "$base/text")"
expect_eq "streamed body" "200 0123456789012" "$(request GET '/stream?size=13')"

# What the host answers itself.
expect_eq "unknown path" '404 {"error":"No function of a loaded plugin answers /nothing/here"}' \
  "$(request GET /nothing/here)"
expect_eq "wrong method" '405 {"error":"/things is not answered for method GET (allowed: POST)"}' \
  "$(request GET /things)"
head -c 5000 /dev/zero >"$work/big"
expect_eq "oversized body" '413 {"error":"The request body is larger than 4096 bytes"}' \
  "$(request POST /things --data-binary @"$work/big")"
big_headers=()
for i in 1 2 3; do big_headers+=(-H "X-Filler-$i: $(head -c 900 /dev/zero | tr '\0' a)"); done
expect_eq "oversized headers" '431 {"error":"The request headers are larger than 2048 bytes"}' \
  "$(request GET /text "${big_headers[@]}")"

# Events: the subscription table, delivery, and an event nobody takes.
expect_contains "subscriptions" '{"event":"OnTestEvent","plugin":"zun-host-test-plugin","flag":0}' \
  "$(request GET /_host/events)"
expect_eq "event delivered" '200 {"event":"OnTestEvent","delivered":1}' \
  "$(request POST /_host/events/OnTestEvent -d '{"uri":"/x"}')"
expect_contains "the plugin saw it" '"lastKind":10' "$(request GET /events)"
expect_eq "event without subscriber" "404 {\"error\":\"No plugin is subscribed to the event 'OnNobody'\"}" \
  "$(request POST /_host/events/OnNobody -d '{}')"
expect_contains "malformed event payload" '400 {"error":"The event payload is not valid JSON: ' \
  "$(request POST /_host/events/OnTestEvent -d '{oops')"
expect_contains "API description" '"name":"zun-host-test-plugin"' "$(request GET /_host/api)"

# Eight clients in parallel, each over one connection.
for client in $(seq 1 8); do
  mkdir -p "$work/c$client"
  curl -s -o "$work/c$client/#1" -w '%{http_code}\n' "$base/echo/$client-[1-300]" >"$work/c$client.codes" &
done
wait $(jobs -p | grep -v "^$host_pid$") 2>/dev/null
codes=$(cat "$work"/c*.codes | sort | uniq -c | sed -E 's/^ +//')
expect_eq "2400 parallel requests answered 200" "2400 200" "$codes"
# Each answer file c<client>/<n> must hold the path /echo/<client>-<n>.
mismatches=$(grep -o '"path":"[^"]*"' "$work"/c*/* |
  sed -E 's#^.*/c([0-9]+)/([0-9]+):"path":"/echo/([0-9]+)-([0-9]+)"$#\1 \2 \3 \4#' |
  awk '$1 != $3 || $2 != $4 { bad++ } END { print NR - 2400 + bad }')
expect_eq "every answer names its own path" "0" "$mismatches"
memory=$(request GET /_host/memory)
test_memory=${memory#*zun-host-test-plugin}
expect_eq "every response record released" "$(number_field allocations "$test_memory")" \
  "$(number_field frees "$test_memory")"

# slow COUNT MS: starts COUNT requests to a function that sleeps MS, answers
# into $work/slow<i>, and returns once all have started.
slow() {
  local started
  started=$(grep -c 'slow request started' "$work/host.log")
  for i in $(seq 1 "$1"); do
    curl -s -o "$work/slow$i" -w '%{http_code}' "$base/slow?ms=$2" >"$work/slow$i.code" &
  done
  for _ in $(seq 1 100); do
    [ "$(grep -c 'slow request started' "$work/host.log")" -ge $((started + $1)) ] && break
    sleep 0.05
  done
}

# Slow functions hold up no one else: while four run, ten other requests on
# one connection, a refusal and the live log are answered within a second.
slow 4 2000
expect_eq "requests beside slow ones" "$(printf '200%.0s' $(seq 1 10))" \
  "$(curl -s -m 1 -o /dev/null -w '%{http_code}' "$base/text?[1-10]")"
expect_eq "a refusal beside slow ones" "403" \
  "$(curl -s -m 1 -o /dev/null -w '%{http_code}' -X POST -H 'Origin: http://example.test' "$base/things")"
expect_eq "the live log beside slow ones" "200" "$(curl -s -m 1 -I -o /dev/null -w '%{http_code}' "$base/_host/log")"
wait $(jobs -p | grep -v "^$host_pid$") 2>/dev/null
for i in 1 2 3 4; do
  expect_eq "slow request $i answered" '200{"slept":2000}' "$(cat "$work/slow$i.code" "$work/slow$i")"
done

# SIGTERM while requests run: each is answered, then every plugin unloads.
slow 4 1200
stop_host
expect_eq "zun-host exits 0 after SIGTERM" "0" "$?"
wait
for i in 1 2 3 4; do
  expect_eq "running request $i answered" '200{"slept":1200}' "$(cat "$work/slow$i.code" "$work/slow$i")"
done
expect_contains "zun-parties unloaded" "unloaded zun-parties" "$(cat "$work/host.log")"
expect_contains "test plugin unloaded" "unloaded zun-host-test-plugin" "$(cat "$work/host.log")"
expect_eq "no new connection after the stop" "000" "$(curl -s -o /dev/null -w '%{http_code}' "$base/text")"
finish
