#!/usr/bin/env bash
# The example plugin served by zun-host, with curl: parties created from
# JSON, YAML and MessagePack bodies, listed, fetched and deleted; clear
# errors; an injected event the plugin reacts to; telemetry; eight clients
# in parallel; memory back where it was; SIGTERM while requests run.
# Usage: party_demo_test.sh ZUN_HOST ZUN_PARTIES_MODULE DEMO_MODULE TEST_PLUGIN_MODULE
set -uo pipefail
zun_host=$1
parties=$2
demo=$3
test_plugin=$4
source "$(dirname "$0")/host_e2e_lib.sh"

start_host "$work/host.log" --max-body 65536 "$parties" "$demo" "$test_plugin"
json=(-H 'Content-Type: application/json')

live_allocations() {
  local memory
  memory=$(request GET /_host/memory)
  memory=${memory#*\"plugin\":\"zun-party-demo\"}
  number_field liveAllocations "$memory"
}

# A first party and its deletion warm the plugin's caches; the live
# allocations after it are the level every later deletion must return to.
first=$(request POST /parties "${json[@]}" -d '{"name":"Warm-up","privacy":"Public"}')
first_id=$(number_field id "$first")
request DELETE "/parties/$first_id" >/dev/null
baseline=$(live_allocations)

# Create from each body format, then list, filter, get and delete.
created_json=$(request POST /parties "${json[@]}" -d '{"name":"Launch night","privacy":"Public"}')
expect_contains "created from JSON" '201 {' "$created_json"
expect_contains "JSON party" '"name":"Launch night","privacy":"Public"' "$created_json"
printf 'name: Garden party\nprivacy: FriendsOnly\n' >"$work/party.yaml"
created_yaml=$(request POST /parties -H 'Content-Type: application/x-yaml' --data-binary @"$work/party.yaml")
expect_contains "created from YAML" '"name":"Garden party","privacy":"FriendsOnly"' "$created_yaml"
printf '\x82\xa4name\xa9Msg night\xa7privacy\xa7Private' >"$work/party.msgpack"
created_msgpack=$(request POST /parties -H 'Content-Type: application/x-msgpack' --data-binary @"$work/party.msgpack")
expect_contains "created from MessagePack" '"name":"Msg night","privacy":"Private"' "$created_msgpack"
id=$(number_field id "$created_json")
yaml_id=$(number_field id "$created_yaml")
msgpack_id=$(number_field id "$created_msgpack")

expect_eq "list holds the three" "3" "$(request GET /parties | grep -o '"id":' | wc -l | tr -d ' ')"
expect_contains "query filter" "\"id\":$msgpack_id" "$(request GET '/parties?privacy=Private')"
expect_eq "query filter leaves the others out" "1" \
  "$(request GET '/parties?privacy=Private' | grep -o '"id":' | wc -l | tr -d ' ')"
got=$(request GET "/parties/$yaml_id")
expect_contains "get by path parameter" "\"id\":$yaml_id," "$got"
expect_contains "get answers 200" "200 {" "$got"
expect_eq "delete by path parameter" "200" "$(request DELETE "/parties/$msgpack_id" | cut -d' ' -f1)"
expect_contains "a deleted party is gone" "404 " "$(request GET "/parties/$msgpack_id")"

# Errors, each with a clear message and a sensible status.
expect_contains "malformed JSON body" '400 {"error":"' "$(request POST /parties "${json[@]}" -d '{"name":')"
expect_contains "unknown argument" "400 {\"error\":\"Unknown argument 'colour'" \
  "$(request GET '/parties?colour=red')"
expect_contains "wrong method" '405 {"error":"/parties is not answered for method PUT' \
  "$(request PUT /parties "${json[@]}" -d '{}')"
expect_contains "unknown path" '404 {"error":"No function of a loaded plugin answers /partees"}' \
  "$(request GET /partees)"
head -c 70000 /dev/zero | tr '\0' ' ' >"$work/big.json"
expect_contains "oversized body" '413 {"error":"The request body is larger than 65536 bytes"}' \
  "$(request POST /parties "${json[@]}" --data-binary @"$work/big.json")"

# Status and headers set by the function; a path and a header argument; the
# request record; a streamed body.
second=$(curl -s -i -X POST "${json[@]}" -d '{"name":"Second","privacy":"Public"}' "$base/parties")
second_id=$(number_field id "$second")
expect_contains "Location header" "Location: /parties/$second_id" "$second"
request DELETE "/parties/$second_id" >/dev/null
expect_contains "member from path and header" '{"name":"Ada","role":"DJ"}' \
  "$(request PUT "/parties/$id/members/Ada" -H 'Role: DJ' -d '')"
expect_contains "the request record" '"method":"GET","path":"/request","receivedAt":' \
  "$(request GET /request -H 'User-Agent: party-test')"
expect_contains "its headers" '"userAgent":"party-test"' "$(request GET /request -H 'User-Agent: party-test')"
expect_eq "streamed invitation" "200 You are invited to Launch night!
  Ada (DJ)" "$(request GET "/parties/$id/invitation")"
expect_contains "its content type" "Content-Type: text/plain; charset=utf-8" \
  "$(curl -s -i "$base/parties/$id/invitation")"

# An injected resource event: the plugin renames the party, then removes one.
event=OnJsonApiEvent_zun-party-demo_api_parties
expect_contains "the plugin subscribed" "{\"event\":\"$event\",\"plugin\":\"zun-party-demo\"" \
  "$(request GET /_host/events)"
expect_eq "update delivered" "200 {\"event\":\"$event\",\"delivered\":1}" \
  "$(request POST "/_host/events/$event" "${json[@]}" \
    -d "{\"uri\":\"/zun-party-demo/api/parties/$id\",\"eventType\":\"Update\",\"data\":{\"name\":\"Renamed night\"}}")"
expect_contains "the plugin reacted" '"name":"Renamed night","privacy":"Public"' "$(request GET "/parties/$id")"
request POST "/_host/events/$event" "${json[@]}" \
  -d "{\"uri\":\"/zun-party-demo/api/parties/$yaml_id\",\"eventType\":\"Delete\",\"data\":null}" >/dev/null
expect_contains "a delete event removes" "404 " "$(request GET "/parties/$yaml_id")"
expect_contains "telemetry on creation" \
  "outgoing request from zun-party-demo: POST /telemetry/v1/events/party-created {\"id\":\"$id\",\"privacy\":\"Public\"}" \
  "$(cat "$work/host.log")"
request DELETE "/parties/$id" >/dev/null

# Eight clients in parallel, each over one connection: 2000 parties created,
# all listed, then all deleted.
for client in $(seq 1 8); do
  mkdir -p "$work/made$client"
  for n in $(seq 1 250); do
    echo "url = \"$base/parties\""
    echo "output = \"$work/made$client/$n\""
  done >"$work/create$client.cfg"
  curl -s -X POST "${json[@]}" -d "{\"name\":\"Load $client\",\"privacy\":\"Private\"}" \
    -w '%{http_code}\n' -K "$work/create$client.cfg" >"$work/create$client.codes" &
done
wait $(jobs -p | grep -v "^$host_pid$") 2>/dev/null
expect_eq "2000 parallel creations answered 201" "2000 201" "$(cat "$work"/create*.codes | sort | uniq -c | sed -E 's/^ +//')"
cat "$work"/made*/* | grep -o '"id":[0-9]*' | cut -d: -f2 | sort >"$work/made.ids"
expect_eq "2000 distinct ids" "2000" "$(sort -u "$work/made.ids" | wc -l | tr -d ' ')"
request GET '/parties?privacy=Private' | grep -o '"id":[0-9]*' | cut -d: -f2 | sort >"$work/listed.ids"
expect_eq "no party lost" "" "$(comm -3 "$work/made.ids" "$work/listed.ids" | head -3)"
for client in $(seq 1 8); do
  sed -n "${client}~8p" "$work/made.ids" | while read -r made; do
    echo "url = \"$base/parties/$made\""
    echo 'output = "/dev/null"'
  done >"$work/delete$client.cfg"
  curl -s -X DELETE -w '%{http_code}\n' -K "$work/delete$client.cfg" >"$work/delete$client.codes" &
done
wait $(jobs -p | grep -v "^$host_pid$") 2>/dev/null
expect_eq "2000 parallel deletions answered 200" "2000 200" "$(cat "$work"/delete*.codes | sort | uniq -c | sed -E 's/^ +//')"
expect_eq "the board is empty" "200 []" "$(request GET /parties)"
expect_eq "live allocations back where they were" "$baseline" "$(live_allocations)"

# SIGTERM while requests run: the slow ones and the load are all answered or
# never connected; every plugin unloads.
for i in 1 2 3; do
  curl -s -o "$work/slow$i" -w '%{http_code}' "$base/slow?ms=1000" >"$work/slow$i.code" &
done
for client in $(seq 1 4); do
  for n in $(seq 1 400); do echo "url = \"$base/parties?privacy=Public\""; echo 'output = "/dev/null"'; done \
    >"$work/load$client.cfg"
  curl -s -w '%{http_code} %{exitcode}\n' -K "$work/load$client.cfg" >"$work/load$client.codes" &
done
for _ in $(seq 1 100); do
  [ "$(grep -c 'slow request started' "$work/host.log")" -ge 3 ] && break
  sleep 0.05
done
stop_host
expect_eq "zun-host exits 0 after SIGTERM" "0" "$?"
wait
for i in 1 2 3; do
  expect_eq "slow request $i answered" '200{"slept":1000}' "$(cat "$work/slow$i.code" "$work/slow$i")"
done
# A request is either answered whole (200, curl exit 0) or was never read:
# refused (7), or its connection closed before the server read it (52, 56).
expect_eq "every load request answered whole or never read" "" \
  "$(cat "$work"/load*.codes | grep -vE '^(200 0|000 (7|52|56))$' | sort | uniq -c)"
expect_eq "the load reached the host" "yes" "$(grep -q '^200 0$' "$work"/load*.codes && echo yes)"
for plugin in zun-parties zun-party-demo zun-host-test-plugin; do
  expect_contains "$plugin unloaded" "unloaded $plugin" "$(cat "$work/host.log")"
done
finish
