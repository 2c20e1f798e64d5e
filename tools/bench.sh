#!/usr/bin/env bash
# Runs every benchmark briefly and prints one table: each figure of the
# committed table in bench/README.md measured now, beside the committed one.
# A developer's check for silent regressions, not part of the test command.
# Usage: tools/bench.sh [--repetitions N] [--min-time SECONDS] [program...]
# (programs: only those rows, e.g. tools/bench.sh msgpack_reader_bench)
# Figures of a loaded machine swing; the fastest of the repetitions stands
# for each benchmark, and every figure compares two benchmarks of one run.
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=3
min_time=0.05
only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --repetitions) repetitions="$2"; shift 2 ;;
    --min-time) min_time="$2"; shift 2 ;;
    -*) echo "usage: tools/bench.sh [--repetitions N] [--min-time SECONDS] [program...]" >&2; exit 2 ;;
    *) only+=("$1"); shift ;;
  esac
done

readme=bench/README.md
# The committed rows: | program | figure | ours | anchor | kind | committed |
rows=$(awk -F'|' '/^\| [a-z_]+_bench \|/ {
  for (i = 2; i <= 7; ++i) { gsub(/^ +| +$/, "", $i); gsub(/`/, "", $i) }
  print $2 "|" $3 "|" $4 "|" $5 "|" $6 "|" $7 }' "$readme")
if [ ${#only[@]} -gt 0 ]; then
  rows=$(printf '%s\n' "$rows" | grep -E "^($(IFS='|'; echo "${only[*]}"))\|" || true)
fi
if [ -z "$rows" ]; then
  echo "no rows of $readme for: ${only[*]}" >&2
  exit 2
fi
programs=$(printf '%s\n' "$rows" | cut -d'|' -f1 | sort -u)

[ -f build-bench/build.ninja ] || tools/configure.sh bench >/dev/null
# shellcheck disable=SC2086
cmake --build build-bench --target $programs >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for program in $programs; do
  echo "running $program ..." >&2
  build-bench/bin/"$program" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_min_time="$min_time" \
    --benchmark_out="$out/$program.json" --benchmark_out_format=json >/dev/null 2>&1
done

# CPU nanoseconds of the fastest repetition of each benchmark, as
# "program|name|ns" lines. JSON, not CSV: the CSV writer of the benchmark
# library stops at benchmarks whose counters differ, as the readers' do.
# The writer puts one field per line, time_unit after cpu_time.
for program in $programs; do
  awk -v program="$program" '
    function field() { value = $0; sub(/^[^:]*: */, "", value); sub(/,$/, "", value); gsub(/"/, "", value); return value }
    /^ *"name":/ { name = field(); sub(/\/repeats:[0-9]+$/, "", name) }
    /^ *"run_type":/ { type = field() }
    /^ *"cpu_time":/ { cpu = field() }
    /^ *"time_unit":/ {
      if (type != "iteration") next
      unit = field()
      scale = unit == "ms" ? 1e6 : (unit == "us" ? 1e3 : (unit == "s" ? 1e9 : 1))
      ns = cpu * scale
      if (!(name in best) || ns < best[name]) best[name] = ns
    }
    END { for (name in best) print program "|" name "|" best[name] }' "$out/$program.json"
done >"$out/times"

printf '%-18s %-44s %10s %10s  %s\n' program figure now committed kind
printf '%s\n' "$rows" | awk -F'|' -v times="$out/times" '
  BEGIN { while ((getline line < times) > 0) { split(line, f, "|"); ns[f[1] "|" f[2]] = f[3] } }
  {
    ours = ns[$1 "|" $3]; anchor = ns[$1 "|" $4]
    if (ours == "" || anchor == "") { now = "missing" }
    else if ($5 == "ratio") { now = sprintf("%.2f", anchor / ours) }
    else if ($5 == "excess-us") { now = sprintf("%.2f", (ours - anchor) / 1e3) }
    else { now = "kind?" }
    printf "%-18s %-44s %10s %10s  %s\n", $1, $2, now, $6, $5
  }'
echo "(ratio: anchor time / our time, higher is faster; excess-us: our time minus the anchor's, in µs)"
