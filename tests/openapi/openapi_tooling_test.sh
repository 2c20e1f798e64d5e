#!/usr/bin/env bash
# The OpenAPI documents in the ecosystem's tools: the documents of the example
# plugin, the framework module and the test plugin lint clean; types generated
# from the example plugin's document type a client that compiles strictly and
# calls every function against zun-host serve, every answer validating; and
# the test plugin's wrongly described answer is caught.
# Usage: openapi_tooling_test.sh ZUN_HOST EXAMPLE_PLUGIN FRAMEWORK_MODULE TEST_PLUGIN
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zun_host=$1
example=$2
framework=$3
test_plugin=$4
source "$here/../host/host_e2e_lib.sh"
bin="$here/node_modules/.bin"
if [ ! -x "$bin/redocly" ]; then
  echo "the OpenAPI tools are not installed: run tools/install-deps.sh" >&2
  exit 1
fi
# The linter's notices and usage reports stay off.
export REDOCLY_TELEMETRY=off REDOCLY_SUPPRESS_UPDATE_NOTICE=true

for module in "$example" "$framework" "$test_plugin"; do
  name=$(basename "$module" .so)
  "$zun_host" --log-level error openapi "$module" >"$work/$name.json"
  if lint=$("$bin/redocly" lint --format=summary "$work/$name.json" 2>&1); then
    pass "$name: the document lints without an error"
  else
    fail "$name: redocly lint: $(shorten "$lint")"
  fi
done

# Types from the example plugin's document, and the client compiled strictly.
example_doc="$work/$(basename "$example" .so).json"
"$bin/openapi-typescript" "$example_doc" --output "$work/party-demo-api.ts" >/dev/null 2>&1 ||
  fail "openapi-typescript could not read $example_doc"
cp "$here/party_client.ts" "$work/"
if compiled=$("$bin/tsc" --strict --noEmitOnError --target es2022 --module es2022 --moduleResolution bundler \
  --lib es2022,dom --outDir "$work/out" "$work/party_client.ts" 2>&1); then
  pass "the typed client compiles with tsc --strict"
else
  fail "tsc --strict: $(shorten "$compiled")"
fi
echo '{"type": "module"}' >"$work/out/package.json"

start_host "$work/example.log" "$example"
if checked=$(node "$here/check_answers.mjs" client "$base" "$example_doc" "$work/out/party_client.js" 2>&1); then
  pass "every function called, every answer valid: $checked"
else
  fail "typed client: $(shorten "$checked")"
fi
stop_host || fail "zun-host serve of the example plugin did not stop cleanly"

test_doc="$work/$(basename "$test_plugin" .so).json"
start_host "$work/test.log" "$test_plugin"
if caught=$(node "$here/check_answers.mjs" wrong "$base" "$test_doc" 2>&1); then
  pass "a field the schema lacks fails validation: $caught"
else
  fail "wrong answer: $(shorten "$caught")"
fi
stop_host || fail "zun-host serve of the test plugin did not stop cleanly"
finish
