#!/usr/bin/env bash
# zun-host serve probed as a careless or hostile client would: a table of raw
# requests with the status each must get, then the limits that need several
# connections or a clock (idle crowds, live-log crowds, slow clients, the
# connection cap, a stop while clients trickle). The same probes run against
# the Linux program and, under Wine, the Windows one: the clients are this
# machine's curl and bash on loopback either way.
# Usage: host_limits_test.sh "EMULATOR" ZUN_HOST DEMO_MODULE FRAMEWORK_TEST_PLUGIN STOP_SIGNAL
set -uo pipefail
host_emulator=$1
zun_host=$2
demo=$3
framework_test_plugin=$4
stop_signal=$5
source "$(dirname "$0")/host_e2e_lib.sh"

start_host "$work/host.log" --max-body 8192 --max-headers 2048 --header-timeout 1000 --body-timeout 1000 \
  --idle-timeout 1000 "$demo" "$framework_test_plugin"
port=${base##*:}
H="Host: 127.0.0.1:$port"
J="Content-Type: application/json"
json=(-H "$J")
expect_contains "a party to probe" '201 {' "$(request POST /parties "${json[@]}" -d '{"name":"Probe"}')"

# raw TEXT [SECONDS]: sends TEXT (backslash escapes read) on a new
# connection and prints the answer's status, or "none" when no answer came
# within SECONDS (default 5).
raw() {
  local fd line
  exec {fd}<>"/dev/tcp/127.0.0.1/$port"
  printf '%b' "$1" >&"$fd"
  IFS= read -r -t "${2:-5}" line <&"$fd" || line="none"
  exec {fd}>&-
  [ "$line" == "none" ] && echo none || cut -d' ' -f2 <<<"$line"
}

# A JSON draft of exactly SIZE bytes: {"name":"aaa..."}.
draft() { printf '{"name":"%s"}' "$(head -c $(($1 - 11)) /dev/zero | tr '\0' a)"; }

# name | expected status | request
probes=(
  "two different Content-Length|400|POST /parties HTTP/1.1\r\n$H\r\n$J\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"
  "two equal Content-Length|400|POST /parties HTTP/1.1\r\n$H\r\n$J\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\na"
  "Content-Length with chunked|400|POST /parties HTTP/1.1\r\n$H\r\n$J\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\n"
  "non-numeric Content-Length|400|POST /parties HTTP/1.1\r\n$H\r\n$J\r\nContent-Length: ten\r\n\r\n"
  "a transfer coding other than chunked|400|POST /parties HTTP/1.1\r\n$H\r\n$J\r\nTransfer-Encoding: gzip\r\n\r\n"
  "two Host headers|400|GET /parties HTTP/1.1\r\n$H\r\n$H\r\n\r\n"
  "two Origin headers|400|GET /parties HTTP/1.1\r\n$H\r\nOrigin: http://127.0.0.1:$port\r\nOrigin: http://127.0.0.1:$port\r\n\r\n"
  "an empty Origin on a change|403|POST /parties HTTP/1.1\r\n$H\r\nOrigin: \r\n$J\r\nContent-Length: 0\r\n\r\n"
  "a foreign Origin on a change|403|POST /parties HTTP/1.1\r\n$H\r\nOrigin: http://example.test\r\n$J\r\nContent-Length: 0\r\n\r\n"
  "a NUL in a header|400|GET /parties HTTP/1.1\r\n$H\r\nX-Tag: a\0b\r\n\r\n"
  "a NUL in a path argument|400|DELETE /parties/1%00junk HTTP/1.1\r\n$H\r\n\r\n"
  "no Host|403|GET /parties HTTP/1.1\r\n\r\n"
  "a malformed request line|400|GET /parties HTTP/9\r\n$H\r\n\r\n"
  "a POST without length or chunking, answered at once|400|POST /parties HTTP/1.1\r\n$H\r\n$J\r\n\r\n"
  "a PUT without length or chunking, answered at once|200|PUT /parties/1/members/ann HTTP/1.1\r\n$H\r\nRole: host\r\n\r\n"
  "HEAD on a function|200|HEAD /parties HTTP/1.1\r\n$H\r\n\r\n"
  "HEAD on a host endpoint|200|HEAD /_host/api HTTP/1.1\r\n$H\r\n\r\n"
  "HEAD on the live log|200|HEAD /_host/log HTTP/1.1\r\n$H\r\n\r\n"
  "a method nobody answers|405|BREW /parties HTTP/1.1\r\n$H\r\n\r\n"
  "a chunked body at the limit|201|POST /parties HTTP/1.1\r\n$H\r\n$J\r\nTransfer-Encoding: chunked\r\n\r\n2000\r\n$(draft 8192)\r\n0\r\n\r\n"
  "a chunked body one byte past the limit|413|POST /parties HTTP/1.1\r\n$H\r\n$J\r\nTransfer-Encoding: chunked\r\n\r\n2001\r\n$(draft 8193)\r\n0\r\n\r\n"
  "a header block past the limit|431|GET /parties HTTP/1.1\r\n$H\r\nX-Filler: $(head -c 2100 /dev/zero | tr '\0' a)\r\n\r\n"
)
for probe in "${probes[@]}"; do
  IFS='|' read -r name expected text <<<"$probe"
  # Every probe must be answered well within a second: nothing waits on a
  # body that is not coming.
  expect_eq "$name" "$expected" "$(raw "$text" 1)"
done

# A function whose method is given by name is reached: its own argument
# binding answers (its token argument is for direct calls only), not the
# host's 404 or 405.
expect_eq "a method given by name reaches its function" \
  "400 {\"error\":\"A value for 'token' is required.\"}" "$(request PROBE /test/v1/probe/7/Joined)"
expect_contains "other methods on its path are not" '405 {"error":"/test/v1/probe/7/Joined is not answered for method BREW' \
  "$(request BREW /test/v1/probe/7/Joined)"

# Refusals carry a JSON error that says why; a bodiless request reaches its
# function with no body.
expect_eq "NUL path message" \
  '400 {"error":"The path /parties/1%00junk holds an encoded NUL character (%00), which no path argument may carry"}' \
  "$(request DELETE '/parties/1%00junk')"
expect_contains "and the party is still there" '200 {' "$(request GET /parties/1)"
expect_eq "a bodiless POST reaches its function" "400 {\"error\":\"A value for 'draft' is required.\"}" \
  "$(request POST /parties "${json[@]}")"
expect_eq "HEAD has the GET answer's length and no body" "$(curl -s "$base/parties" | wc -c | tr -d ' ') 0" \
  "$(curl -s -I "$base/parties" | tr -d '\r' | sed -nE 's/^Content-Length: //Ip') $(curl -s -I -o /dev/null -w '%{size_download}' "$base/parties")"
head -c 20000000 /dev/zero | tr '\0' a >"$work/huge"
expect_eq "a 20 MB chunked body is refused" \
  '413 {"error":"The request body is larger than 8192 bytes"}' \
  "$(request POST /parties "${json[@]}" -H 'Transfer-Encoding: chunked' --data-binary @"$work/huge")"

# The live log: the load lines reach a page opened later, and a payload
# over 4 KiB is cut with its length shown.
payload="\"$(head -c 6000 /dev/zero | tr '\0' p)\""
expect_eq "a large event delivered" "200" \
  "$(request POST /_host/events/OnJsonApiEvent_zun-party-demo_api_parties -d "$payload" | cut -d' ' -f1)"
curl -s -N -m 1 "$base/_host/log" >"$work/live.log"
expect_contains "the live log holds the load lines" "loaded zun-party-demo" "$(cat "$work/live.log")"
expect_contains "a long payload is cut with its length" '... (6002 bytes)' "$(cat "$work/live.log")"

# opened COUNT: opens COUNT connections that send nothing, kept in $crowd.
crowd=()
open_crowd() {
  local fd
  for _ in $(seq 1 "$1"); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$port" && crowd+=("$fd")
  done
}
close_crowd() {
  for fd in "${crowd[@]}"; do exec {fd}>&-; done
  crowd=()
}

# answered_within WHAT SECONDS: a normal GET answers 200 within SECONDS.
answered_within() {
  expect_eq "$1" "200" "$(curl -s -o /dev/null -m "$2" -w '%{http_code}' "$base/parties")"
}

open_crowd 300
answered_within "300 idle connections, then a GET within 1 s" 1
close_crowd

streams=()
for _ in $(seq 1 100); do
  curl -s -N -m 20 "$base/_host/log" >/dev/null &
  streams+=($!)
done
sleep 1
answered_within "100 live-log streams, then a GET within 1 s" 1
kill "${streams[@]}" 2>/dev/null
wait "${streams[@]}" 2>/dev/null

# trickle SECONDS: a client sending a header block one byte at a time.
trickle() {
  local fd status
  exec {fd}<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /parties HTTP/1.1\r\n' >&"$fd"
  for _ in $(seq 1 $(($1 * 5))); do
    printf 'X' >&"$fd" 2>/dev/null || break
    sleep 0.2
  done &
  IFS= read -r -t "$1" status <&"$fd" || status="none"
  kill $! 2>/dev/null
  exec {fd}>&-
  [ "$status" == "none" ] && echo none || cut -d' ' -f2 <<<"$status"
}
started=$(date +%s%N)
expect_eq "a trickling header block is cut at the deadline" "408" "$(trickle 4)"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
if [ "$elapsed_ms" -lt 2500 ]; then pass "408 after ${elapsed_ms} ms"; else fail "408 after ${elapsed_ms} ms"; fi
expect_eq "a body that stops coming gets 408" "408" \
  "$(raw "POST /parties HTTP/1.1\r\n$H\r\n$J\r\nContent-Length: 100\r\n\r\nab" 3)"

# The stop: trickling clients keep no one waiting.
for _ in 1 2 3; do trickle 30 >/dev/null & done
sleep 0.5
started=$(date +%s%N)
stop_host
expect_eq "zun-host exits 0 after SIG$stop_signal with trickling clients" "0" "$?"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
if [ "$elapsed_ms" -lt 3000 ]; then pass "stopped in ${elapsed_ms} ms"; else fail "stopped in ${elapsed_ms} ms"; fi
kill $(jobs -p) 2>/dev/null
wait 2>/dev/null

# The connection cap refuses clearly; the connections held still work.
start_host "$work/capped.log" --max-connections 5 "$demo"
port=${base##*:}
open_crowd 5
sleep 0.2
expect_eq "past the connection cap" \
  '503 {"error":"Too many connections: the server holds 5 at once; try again later"}' "$(request GET /parties)"
close_crowd
sleep 0.2
answered_within "below the cap again" 1
stop_host

finish
