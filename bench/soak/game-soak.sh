#!/usr/bin/env bash
# Soak of the game: an hour of game time (or GAME_SECONDS) played headless by
# the autoplay bot against its embedded services, with the game's resident
# memory sampled as it runs. Memory should stay flat once the first runs
# have warmed every pool and cache. Prints one JSON line per figure.
#
#   bench/soak/game-soak.sh            # builds the release preset first
#   GAME_SECONDS=600 bench/soak/game-soak.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

GAME_SECONDS=${GAME_SECONDS:-3600}
# The first fifth of the samples is warm-up.
WARMUP_SHARE=${WARMUP_SHARE:-0.2}
if [ "${NO_BUILD:-0}" != 1 ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target velmora >&2
fi
work=$(mktemp -d /tmp/velmora-game-soak-XXXXXX)
trap 'rm -rf "$work"' EXIT

start=$(date +%s%N)
build/release/apps/velmora/velmora --headless --autoplay --seconds "$GAME_SECONDS" --seed 7 \
  --data-dir "$work/data" --trace "$work/trace.jsonl" >/dev/null 2>"$work/stderr" &
pid=$!
: >"$work/rss"
while kill -0 "$pid" 2>/dev/null; do
  awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null >>"$work/rss" || true
  sleep 0.2
done
status=0
wait "$pid" || status=$?
wall=$(( ($(date +%s%N) - start) / 1000000 ))

runs=$(grep -c '"event":"status","value":"over"' "$work/trace.jsonl" || true)
awk -v share="$WARMUP_SHARE" -v wall="$wall" -v game="$GAME_SECONDS" -v runs="$runs" -v status="$status" '
  { rss[NR] = $1 }
  END {
    n = NR; if (n == 0) { print "no samples" > "/dev/stderr"; exit 1 }
    w = int(n * share); if (w < 1) w = 1
    peak = 0; for (i = w; i <= n; i++) if (rss[i] > peak) peak = rss[i]
    printf "{\"metric\":\"soak.game.game_seconds\",\"value\":%d,\"unit\":\"s\"}\n", game
    printf "{\"metric\":\"soak.game.wall_seconds\",\"value\":%.1f,\"unit\":\"s\"}\n", wall / 1000
    printf "{\"metric\":\"soak.game.runs_played\",\"value\":%d,\"unit\":\"runs\"}\n", runs
    printf "{\"metric\":\"soak.game.exit_status\",\"value\":%d,\"unit\":\"code\"}\n", status
    printf "{\"metric\":\"soak.game.rss_after_warmup\",\"value\":%d,\"unit\":\"kB\"}\n", rss[w]
    printf "{\"metric\":\"soak.game.rss_end\",\"value\":%d,\"unit\":\"kB\"}\n", rss[n]
    printf "{\"metric\":\"soak.game.rss_peak_after_warmup\",\"value\":%d,\"unit\":\"kB\"}\n", peak
    printf "{\"metric\":\"soak.game.rss_growth_after_warmup\",\"value\":%.2f,\"unit\":\"%%\"}\n", 100 * (rss[n] - rss[w]) / rss[w]
  }' "$work/rss"
exit "$status"
