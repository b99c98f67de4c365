#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, ASan and UBSan)
# and runs each one from its seed corpus in fuzz/corpus/, a few at a time,
# then prints one JSON line per target and figure:
#   {"metric":"fuzz.fuzz_content.executions","value":1234567,"unit":"runs"}
#   {"metric":"fuzz.fuzz_content.executions_per_second","value":2345,"unit":"runs/s"}
#   {"metric":"fuzz.fuzz_content.crashes","value":0,"unit":"crashes"}
# A target stops at its first crash, leak or hang and leaves the input that
# caused it under build/fuzz/artifacts/. The exit status is 1 when any target
# found one.
#
# Usage: bench/fuzz/run.sh [--seconds S] [--runs N] [--jobs J] [--workers W] [--no-build] [--bin DIR]
#                          [--report] [TARGET...]
#   --seconds S  time per target (default 30)
#   --runs N     stop a target after N executions instead (no time limit
#                unless --seconds is given too); the goal is 10000000 each
#   --jobs J     targets run at once (default 2)
#   --workers W  processes per target, sharing its corpus, each given an
#                equal share of --runs; the executions printed are their sum
#   --bin DIR    run the targets built in DIR (the asan preset's build/asan/fuzz,
#                say) and build nothing
#   --report     run nothing: print the figures of each target's last run
#                again, from its logs (targets run by separate calls, say)
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=""
runs=""
jobs=2
workers=1
build=1
bin=build/fuzz/fuzz
report=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --workers) workers="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --bin) bin="$2"; build=0; shift 2 ;;
    --report) report=1; build=0; shift ;;
    -h|--help) sed -n '2,23p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ -z "$seconds" ] && [ -z "$runs" ]; then seconds=30; fi

if [ "$build" = 1 ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"
fi
if [ ${#targets[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

# A smaller quarantine than AddressSanitizer's 256 MB keeps several targets
# at once within an ordinary machine's memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=32}"

out=build/fuzz/runs
mkdir -p "$out" build/fuzz/artifacts

# Longest input each target is given: whole content files need more room.
max_len() {
  case "$1" in
    fuzz_content|fuzz_language_file) echo 16384 ;;
    fuzz_picture) echo 8192 ;;
    *) echo 4096 ;;
  esac
}
dict() {
  case "$1" in
    fuzz_content|fuzz_language_file|fuzz_accounts_service|fuzz_backend_reply) echo "-dict=fuzz/dict/json.dict" ;;
    fuzz_geocode) echo "-dict=fuzz/dict/xml.dict" ;;
  esac
}

run_one() {
  local t="$1"
  local work="build/fuzz/corpus/$t"
  mkdir -p "$work"
  local args=(-print_final_stats=1 -max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048
              -artifact_prefix="build/fuzz/artifacts/$t-")
  [ -n "$seconds" ] && args+=(-max_total_time="$seconds")
  [ -n "$runs" ] && args+=(-runs="$(( (runs + workers - 1) / workers ))")
  local d
  d="$(dict "$t")"
  [ -n "$d" ] && args+=("$d")
  local w
  rm -f "$out/$t".*.log
  echo 0 >"$out/$t.status"
  for ((w = 0; w < workers; w++)); do
    # New inputs go to the work corpus; the seeds in the repository stay as they are.
    ( "$bin/$t" "${args[@]}" -seed="$((w + 1))" "$work" "fuzz/corpus/$t" >"$out/$t.$w.log" 2>&1 ||
        echo 1 >"$out/$t.status" ) &
  done
  wait
}

running=0
[ "$report" = 1 ] || for t in "${targets[@]}"; do
  if [ ! -x "$bin/$t" ]; then echo "no fuzz target $t" >&2; exit 2; fi
  rm -f "$out/$t.status"
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

# The sum over a target's workers of one final figure of libFuzzer's.
stat() {
  { cat "$out/$1".*.log 2>/dev/null || true; } | sed -n "s/^stat::$2: *\([0-9]*\).*/\1/p" |
    awk '{ s += $1 } END { print s + 0 }'
}

failed=0
for t in "${targets[@]}"; do
  executions=$(stat "$t" number_of_executed_units)
  rate=$(stat "$t" average_exec_per_sec)
  crashes=0
  if ! ls "$out/$t".*.log >/dev/null 2>&1; then
    failed=1
    echo "fuzz: $t has not run" >&2
  elif [ "$(cat "$out/$t.status" 2>/dev/null || echo 1)" != 0 ]; then
    failed=1
    crashes=$(cat "$out/$t".*.log | grep -c "Test unit written" || true)
    if [ "$crashes" -gt 0 ]; then
      echo "fuzz: $t found $crashes; see $out/$t.*.log" >&2
      cat "$out/$t".*.log | grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error|Test unit written)" | head -5 >&2 || true
    else
      # Stopped from outside (the machine ran out of memory, say): no
      # finding, but not a whole run either.
      echo "fuzz: $t was stopped without a finding; see $out/$t.*.log" >&2
    fi
  fi
  echo "{\"metric\":\"fuzz.$t.executions\",\"value\":${executions:-0},\"unit\":\"runs\"}"
  echo "{\"metric\":\"fuzz.$t.executions_per_second\",\"value\":${rate:-0},\"unit\":\"runs/s\"}"
  echo "{\"metric\":\"fuzz.$t.crashes\",\"value\":$crashes,\"unit\":\"crashes\"}"
done
exit "$failed"
