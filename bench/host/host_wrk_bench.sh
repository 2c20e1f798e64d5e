#!/usr/bin/env bash
# Loopback load with wrk: zun-host serve answering GET /parties through the
# example plugin, against a bare Boost.Beast server answering the same
# document, alternated round by round in one run so that the machine's other
# load weighs on both alike. Reports requests per second at 8 and 64
# connections (best round), p99 latency (median round) and the server's CPU
# time per request (median round; the figure the machine's other load sways
# least), with the ratios.
# Usage: host_wrk_bench.sh ZUN_HOST DEMO_MODULE BARE_SERVER [ROUNDS] [SECONDS]
set -euo pipefail
zun_host=$1
demo=$2
bare_server=$3
rounds=${4:-3}
seconds=${5:-5}
command -v wrk >/dev/null || { echo "wrk is not installed (tools/install-deps.sh)" >&2; exit 2; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# wait_address FILE: the http://... address a server printed into FILE.
wait_address() {
  for _ in $(seq 1 200); do
    local address
    address=$(grep -oE 'http://127\.0\.0\.1:[0-9]+' "$1" || true)
    if [ -n "$address" ]; then
      echo "$address"
      return 0
    fi
    sleep 0.05
  done
  echo "a server did not start" >&2
  exit 1
}

"$zun_host" serve --port 0 --log-level error "$demo" >"$work/host.out" 2>"$work/host.log" &
pids+=($!)
host_pid=$!
host=$(wait_address "$work/host.out")
curl -s -o /dev/null -H 'Content-Type: application/json' -d '{"name":"Bench night","privacy":"Public"}' \
  "$host/parties"
curl -s "$host/parties" >"$work/document.json"
"$bare_server" "$work/document.json" >"$work/bare.out" &
pids+=($!)
bare_pid=$!
bare=$(wait_address "$work/bare.out")
echo "document of $(wc -c <"$work/document.json") bytes from GET /parties; $rounds rounds of ${seconds} s"

# cpu_ticks PID: the user and system time the process has used, in ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure URL CONNECTIONS PID: "requests-per-second p99-in-ms cpu-us-per-request".
measure() {
  local before after
  before=$(cpu_ticks "$3")
  wrk -t 2 -c "$2" -d "${seconds}s" --latency "$1" >"$work/wrk.out"
  after=$(cpu_ticks "$3")
  local rate p99 cpu
  rate=$(awk '/^Requests\/sec:/ { print $2 }' "$work/wrk.out")
  cpu=$(awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" '/ requests in / { print ticks * 1e6 / hz / $1 }' \
    "$work/wrk.out")
  p99=$(awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us$/, "", v); v /= 1000 }
                           else if (v ~ /ms$/) { sub(/ms$/, "", v) } else if (v ~ /s$/) { sub(/s$/, "", v); v *= 1000 }
                           print v }' "$work/wrk.out")
  echo "$rate $p99 $cpu"
}

# best RATES...: the largest; median VALUES...: the middle one.
best() { printf '%s\n' "$@" | sort -g | tail -1; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

printf '\n%-12s %-10s %14s %10s %16s\n' connections server "requests/s" "p99 ms" "CPU us/request"
for connections in 8 64; do
  host_rates=() host_p99=() host_cpu=() bare_rates=() bare_p99=() bare_cpu=()
  for round in $(seq 1 "$rounds"); do
    read -r rate p99 cpu < <(measure "$host/parties" "$connections" "$host_pid")
    host_rates+=("$rate") host_p99+=("$p99") host_cpu+=("$cpu")
    printf '%-12s %-10s %14s %10s %16.1f\n' "$connections" zun-host "$rate" "$p99" "$cpu"
    read -r rate p99 cpu < <(measure "$bare/parties" "$connections" "$bare_pid")
    bare_rates+=("$rate") bare_p99+=("$p99") bare_cpu+=("$cpu")
    printf '%-12s %-10s %14s %10s %16.1f\n' "$connections" bare "$rate" "$p99" "$cpu"
  done
  hr=$(best "${host_rates[@]}") br=$(best "${bare_rates[@]}")
  hp=$(median "${host_p99[@]}") bp=$(median "${bare_p99[@]}")
  hc=$(median "${host_cpu[@]}") bc=$(median "${bare_cpu[@]}")
  summary+=$(printf '\n%3d connections: zun-host %.0f req/s, bare %.0f req/s, ratio %.2f; p99 zun-host %.2f ms, bare %.2f ms, ratio %.2f; CPU per request zun-host %.1f us, bare %.1f us, ratio %.2f' \
    "$connections" "$hr" "$br" "$(ratio "$hr" "$br")" "$hp" "$bp" "$(ratio "$hp" "$bp")" "$hc" "$bc" "$(ratio "$hc" "$bc")")
done
echo "$summary"
