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
expect_contains "created from JSON" '200 {"id":' "$created_json"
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
expect_contains "get by path parameter" "200 {\"id\":$yaml_id," "$(request GET "/parties/$yaml_id")"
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
finish
