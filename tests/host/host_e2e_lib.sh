# Helpers of the zun-host end-to-end scripts: starting and stopping
# `zun-host serve` on a free loopback port, requests with curl, and checks
# that count failures and name them.
failures=0
work=$(mktemp -d)
host_pid=""

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

pass() { echo "ok: $*"; }

# At most 400 characters of a text, for failure messages.
shorten() { if [ ${#1} -gt 400 ]; then echo "${1:0:400}..."; else echo "$1"; fi; }

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
  if [ "$2" == "$3" ]; then pass "$1"; else fail "$1: expected [$(shorten "$2")], got [$(shorten "$3")]"; fi
}

# expect_contains WHAT NEEDLE HAYSTACK
expect_contains() {
  if [[ "$3" == *"$2"* ]]; then pass "$1"; else fail "$1: [$2] not in [$(shorten "$3")]"; fi
}

# The program zun-host runs under, if any (qemu, Wine; words split), and the
# signal that stops it (Wine hands SIGINT to a program as the console's Ctrl+C).
host_emulator=${host_emulator:-}
stop_signal=${stop_signal:-TERM}

# start_host LOG PLUGIN...: serves on a free port; sets $base and $host_pid.
start_host() {
  local log=$1
  shift
  # shellcheck disable=SC2086
  $host_emulator "$zun_host" serve --port 0 "$@" >"$work/serve.out" 2>"$log" &
  host_pid=$!
  # An emulated program takes seconds to start.
  for _ in $(seq 1 600); do
    base=$(sed -nE 's#.*(http://127\.0\.0\.1:[0-9]+).*#\1#p' "$work/serve.out" | tr -d '\r')
    [ -n "$base" ] && return 0
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "zun-host serve did not start:" >&2
  cat "$log" >&2
  exit 1
}

# stop_host: the stop signal, then waits; the exit status of zun-host.
stop_host() {
  kill "-$stop_signal" "$host_pid" 2>/dev/null || true
  local status=0
  wait "$host_pid" || status=$?
  host_pid=""
  return $status
}

cleanup() {
  [ -n "$host_pid" ] && kill -KILL "$host_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# request METHOD PATH [curl options...]: prints "STATUS BODY".
request() {
  local method=$1 path=$2
  shift 2
  local body
  body=$(curl -s -X "$method" -o "$work/body" -w '%{http_code}' "$@" "$base$path")
  echo "$body $(cat "$work/body")"
}

# number_field NAME TEXT: the first number written as "NAME":<number> in TEXT.
number_field() { sed -nE "s/.*\"$1\":([0-9]+).*/\1/p" <<<"$2" | head -1; }

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
