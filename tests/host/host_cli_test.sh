#!/usr/bin/env bash
# zun-host describe and call, in any flavour (the 32-bit one under qemu).
# Usage: host_cli_test.sh "EMULATOR" ZUN_HOST ZUN_PARTIES_MODULE TEST_PLUGIN_MODULE DEMO_MODULE
# EMULATOR is "" for the native flavour.
set -uo pipefail
emulator=$1
zun_host=$2
parties=$3
test_plugin=$4
demo=$5
source "$(dirname "$0")/host_e2e_lib.sh"

# run ARGS...: zun-host's standard output, then "exit N".
run() {
  local status=0
  # shellcheck disable=SC2086
  $emulator "$zun_host" "$@" 2>"$work/stderr" || status=$?
  echo "exit $status"
}

described=$(run describe "$parties")
expect_contains "zun-parties has no functions" "functions (0)" "$described"
expect_contains "the framework's types" "types (22):" "$described"
expect_contains "the framework's events" "events (6):" "$described"
expect_contains "an enumeration" "enum PluginResourceEventType: Create = 0, Delete = 2, Update = 1" "$described"
expect_contains "describe succeeds" "exit 0" "$described"
described=$(run describe "$demo")
for route in "GET     /parties  ListParties" "POST    /parties  CreateParty" \
  "GET     /parties/{id}  GetParty" "DELETE  /parties/{id}  DeleteParty" \
  "PUT     /parties/{id}/members/{member}  AddMember" "GET     /request  DescribeRequest" \
  "GET     /parties/{id}/invitation  GetInvitation"; do
  expect_contains "example route $route" "$route" "$described"
done
expect_contains "a header argument" "        role: string, header" "$described"
expect_contains "the example's record" "    record Party (" "$described"
expect_contains "the example's event" "    OnPartyUpdate (PartyUpdate)" "$described"
described=$(run describe "$test_plugin")
expect_contains "routes of the test plugin" "    GET     /echo/{name}  echo" "$described"
expect_contains "arguments with location and type" "        name: string, path" "$described"
expect_contains "JSON description" '"method":"PATCH","path":"/patch-only",' \
  "$(run describe --json "$test_plugin" | tr -d ' \n')"

refused=$(run --core-version 19.0.0 describe "$parties" "$test_plugin")
expect_contains "an incompatible core is refused" "exit 1" "$refused"
expect_contains "the refusal is reported" "zun-parties.so was refused by its handshake" "$(cat "$work/stderr")"

printf '{"name":"Ada"}' >"$work/body.json"
called=$(run call -H 'X-Tag: green' --content-type application/json --body "$work/body.json" \
  POST /things "$parties" "$test_plugin")
expect_eq "call prints status and pretty result" 'status 201
{
  "created": true
}
exit 0' "$called"
expect_contains "call passes headers and body" '"tag": "green"' \
  "$(run call -H 'X-Tag: green' --content-type application/json --body "$work/body.json" GET /echo/a "$test_plugin")"
expect_eq "call of a failing function" 'status 400
The thing failed
exit 1' "$(run call GET /fail "$test_plugin")"
expect_eq "call of an unknown path" 'status 404
No function of a loaded plugin answers /none
exit 1' "$(run call GET /none "$test_plugin")"
expect_eq "usage error" "exit 2" "$(run call GET "$test_plugin")"

printf 'name: Yaml night\nprivacy: Private\n' >"$work/party.yaml"
created=$(run call --content-type application/x-yaml --body "$work/party.yaml" POST /parties "$demo")
expect_contains "call creates through the example" 'status 201' "$created"
expect_contains "its result" '"name": "Yaml night",
  "privacy": "Private"' "$created"
expect_eq "call of a missing party" "status 404
No party has the id 9
exit 1" "$(run call GET /parties/9 "$demo")"

document=$(run openapi --plugin zun-party-demo "$parties" "$demo")
expect_contains "openapi names the chosen plugin" '"title": "zun-party-demo"' "$document"
expect_contains "its operations" '"operationId": "AddMember"' "$document"
expect_contains "openapi succeeds" "exit 0" "$document"
expect_eq "openapi with two plugins and no choice" "exit 1" "$(run openapi "$parties" "$demo")"
expect_contains "says how to choose" "name one with --plugin (loaded: zun-parties, zun-party-demo)" \
  "$(cat "$work/stderr")"
expect_eq "openapi of a plugin not loaded" "exit 1" "$(run openapi --plugin nothing "$demo")"
expect_contains "names the loaded ones" "no loaded plugin is named 'nothing' (loaded: zun-party-demo)" \
  "$(cat "$work/stderr")"
finish
