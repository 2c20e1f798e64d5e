#!/usr/bin/env bash
# zun-host serve --watch replacing the example plugin's module with the test
# plugin's (built to stand in for it) while 8 clients send requests: every
# request gets a whole answer, the API description changes within 2 s, the
# live log tells each reload, memory is back to its level after the first
# reload, and a module that cannot be loaded leaves the old one serving.
# Usage: host_watch_test.sh "EMULATOR" ZUN_HOST DEMO_MODULE STAND_IN REPLACEMENTS RELOAD_MS MEMORY_BOUND STOP_SIGNAL
# (EMULATOR empty for a native zun-host; RELOAD_MS the time the first reload
# may take; MEMORY_BOUND 0: print the resident memory only; STOP_SIGNAL TERM,
# or INT for Wine, which hands it to the program as the console's Ctrl+C).
set -uo pipefail
emulator=$1
zun_host=$2
demo=$3
stand_in=$4
replacements=$5
reload_ms=$6
memory_bound=$7
stop_signal=$8
source "$(dirname "$0")/host_e2e_lib.sh"

module="$work/modules/$(basename "$demo")"
mkdir -p "$work/modules"
cp "$demo" "$module"

# As a build does: the new file is written beside the old and renamed over it.
install_module() {
  cp "$1" "$module.new" && mv -f "$module.new" "$module"
}

now_ms() { date +%s%3N; }

# Waits up to 30 s until the API description names plugin $1; prints the
# milliseconds it took, or nothing.
await_plugin() {
  local start
  start=$(now_ms)
  for _ in $(seq 1 600); do
    if [[ "$(curl -s --max-time 10 "$base/_host/api")" == *"\"name\":\"$1\""* ]]; then
      echo $(($(now_ms) - start))
      return 0
    fi
    sleep 0.05
  done
}

# The resident memory of the serving process, in bytes; the live allocations
# of the plugin serving now.
resident_bytes() { echo $(($(sed -nE 's/^VmRSS:\s+([0-9]+) kB/\1/p' "/proc/$host_pid/status") * 1024)); }
live_allocations() {
  local memory
  memory=$(curl -s --max-time 10 "$base/_host/memory")
  echo $(($(number_field allocations "$memory") - $(number_field frees "$memory")))
}

# shellcheck disable=SC2086
$emulator "$zun_host" serve --watch --port 0 "$module" >"$work/serve.out" 2>"$work/serve.log" &
host_pid=$!
for _ in $(seq 1 600); do
  base=$(sed -nE 's#.*(http://127\.0\.0\.1:[0-9]+).*#\1#p' "$work/serve.out" | tr -d '\r')
  [ -n "$base" ] && break
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "${base:-}" ] || { cat "$work/serve.log" >&2; fail "zun-host serve --watch did not start"; finish; }
curl -sN "$base/_host/log" >"$work/live.log" &
live_pid=$!

# Each client asks for a function of each module: the module serving answers
# 200, the route of the other is 404 from the router; anything else (no
# answer within 10 s, a broken connection, another status) is a failure.
client() {
  local answered=0 failed=0 path status
  while [ ! -e "$work/stop" ]; do
    for path in /parties /test/v1/version; do
      status=$(curl -s --max-time 10 -o "$work/client$1.body" -w '%{http_code}' "$base$path")
      if [ "$status" = 200 ] ||
        { [ "$status" = 404 ] && grep -q "No function of a loaded plugin answers" "$work/client$1.body"; }; then
        answered=$((answered + 1))
      else
        failed=$((failed + 1))
        echo "$path: $status $(head -c 200 "$work/client$1.body")" >>"$work/client-failures"
      fi
    done
    sleep 0.05  # eight clients, not eight processes starting curl without a pause on two cores
  done
  echo "$answered $failed" >"$work/client$1.counts"
}
for i in 1 2 3 4 5 6 7 8; do client "$i" & done

install_module "$stand_in"
took=$(await_plugin zun-test-plugin)
if [ -n "$took" ] && [ "$took" -le "$reload_ms" ]; then
  pass "the API description changed within $reload_ms ms ($took ms)"
else
  fail "the API description did not change within $reload_ms ms (${took:-no change in 30 s} ms)"
fi
resident_first=$(resident_bytes)
live_first=$(live_allocations)

slowest=0
for i in $(seq 2 "$replacements"); do
  if [ $((i % 2)) -eq 0 ]; then install_module "$demo" && plugin=zun-party-demo; else
    install_module "$stand_in" && plugin=zun-test-plugin
  fi
  took=$(await_plugin "$plugin")
  [ -n "$took" ] || { fail "replacement $i: $plugin never served"; break; }
  [ "$took" -gt "$slowest" ] && slowest=$took
  [ $((i % 25)) -eq 0 ] && echo "resident memory after $i replacements: $(resident_bytes) bytes"
done
pass "$replacements replacements, the slowest seen after $slowest ms"
# Back to the module of the first reload, so both figures describe the same one.
if [ $((replacements % 2)) -eq 0 ]; then install_module "$stand_in" && await_plugin zun-test-plugin >/dev/null; fi
sleep 1  # the replaced modules are retired on the watcher's next poll
resident_last=$(resident_bytes)
live_last=$(live_allocations)
echo "resident memory after the first reload: $resident_first bytes, after the last: $resident_last"
echo "live allocations after the first reload: $live_first, after the last: $live_last"
if [ "$memory_bound" -gt 0 ]; then
  growth=$((resident_last - resident_first))
  if [ "$growth" -le "$memory_bound" ]; then pass "resident memory back within $memory_bound bytes ($growth)"; else
    fail "resident memory grew by $growth bytes"
  fi
fi
expect_eq "live allocations back to their level" "$live_first" "$live_last"

# A module that cannot be loaded: the old one keeps serving, the log says why.
printf 'not a module' >"$module.new" && mv -f "$module.new" "$module"
for _ in $(seq 1 100); do
  grep -q "keeps serving" "$work/serve.log" && break
  sleep 0.1
done
expect_contains "a module that cannot be loaded is reported" \
  "changed but was not loaded; zun-test-plugin keeps serving: cannot load" "$(tr -d '\r' <"$work/serve.log")"
expect_eq "and the old one keeps serving" "200" \
  "$(curl -s --max-time 10 -o /dev/null -w '%{http_code}' "$base/test/v1/version")"

touch "$work/stop"
wait $(jobs -p | grep -v "^$host_pid$" | grep -v "^$live_pid$") 2>/dev/null
answered=0
failed=0
for i in 1 2 3 4 5 6 7 8; do
  read -r a f <"$work/client$i.counts" || { fail "client $i did not finish"; continue; }
  answered=$((answered + a))
  failed=$((failed + f))
done
expect_eq "no request failed or hung ($answered answered)" "0" "$failed"
[ -e "$work/client-failures" ] && head -5 "$work/client-failures" >&2

live=$(tr -d '\r' <"$work/live.log")
expect_contains "the live log tells a reload and what it replaced" \
  '"plugin":"zun-test-plugin","reloaded":true,"replaced":"zun-party-demo"' "$live"
expect_contains "and a module kept" '"reloaded":false,"error":"cannot load' "$live"
kill "-$stop_signal" "$host_pid" 2>/dev/null
status=0
wait "$host_pid" || status=$?
host_pid=""
expect_eq "zun-host exits 0 after SIG$stop_signal" "0" "$status"
kill "$live_pid" 2>/dev/null
finish
