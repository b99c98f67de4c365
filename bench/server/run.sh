#!/usr/bin/env bash
# Load run of the score service: 1,000,000 seeded players in 50 countries,
# wrk sending score posts and country top-30 requests at 64 and 256
# connections, and redis-benchmark's ZADD and ZREVRANGE 0 29 on the same
# machine in the same run as the in-memory baseline; then /healthz and the
# country top-30 under 1,000 slow clients (a request head one byte every 3 s)
# and 10,000 idle ones, the CPU time each request cost, and a SIGTERM under
# that load with posts under way. Prints one JSON object
# per line: {"metric": ..., "value": ..., "unit": ...}. Everything talks to
# 127.0.0.1 only; every load step is bounded in time.
#
#   bench/server/run.sh                  # full run
#   PLAYERS=100000 DURATION=5 bench/server/run.sh   # quick look
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench-server}
PLAYERS=${PLAYERS:-1000000}
COUNTRIES=50
DURATION=${DURATION:-15}
PORT=${PORT:-18431}
REDIS_PORT=${REDIS_PORT:-18432}
THREADS=${THREADS:-16}
SLOW=${SLOW:-1000}
IDLE=${IDLE:-10000}
WORK=$(mktemp -d /tmp/velmora-bench-XXXXXX)

log() { echo "run.sh: $*" >&2; }

# wrk and Redis are only needed here, not by the build or CI.
need=()
for p in wrk redis-server redis-tools curl python3 postgresql; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  log "installing ${need[*]}"
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" >&2
fi

log "building in $BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >&2
cmake --build "$BUILD" --target velmora-server velmora_score_seed velmora_conn_flood >&2
FLOOD="$BUILD/bench/server/velmora_conn_flood"
ulimit -n "$(ulimit -Hn)"

SERVER_PID=""
REDIS_PID=""
NODE_PIDS=()
PGDIR=""
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
cleanup() {
  for pid in "${NODE_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  [ -n "$PGDIR" ] && as_postgres "$PGBIN/pg_ctl" -D "$PGDIR/data" -m fast -w stop >/dev/null 2>&1
  [ -n "$PGDIR" ] && rm -rf "$PGDIR"
  [ -n "$SERVER_PID" ] && kill -TERM "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [ -n "$REDIS_PID" ] && kill -TERM "$REDIS_PID" 2>/dev/null && wait "$REDIS_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

log "seeding $PLAYERS players in $COUNTRIES countries"
"$BUILD/bench/server/velmora_score_seed" "$WORK/scores.db" "$PLAYERS" "$COUNTRIES"

"$BUILD/apps/velmora-server/velmora-server" --listen "127.0.0.1:$PORT" --db "sqlite:$WORK/scores.db" \
  --no-rate-limit --quiet --threads "$THREADS" --keep-alive 1000000 \
  --max-connections-per-address 1024 2>"$WORK/server.log" &
SERVER_PID=$!
# The service loads every player before it listens.
START=$(date +%s%N)
for _ in $(seq 600); do
  curl -sf "http://127.0.0.1:$PORT/healthz" >/dev/null 2>&1 && break
  sleep 0.1
done
LOAD_MS=$(( ($(date +%s%N) - START) / 1000000 ))
LOADED_RSS_KB=$(awk '/^VmRSS/ {print $2}' "/proc/$SERVER_PID/status")
curl -sf "http://127.0.0.1:$PORT/healthz" >/dev/null || { log "server did not start"; cat "$WORK/server.log" >&2; exit 1; }

# User plus system CPU time of the server so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$SERVER_PID/stat"; }

# name connections post-share [get-path]
run_wrk() {
  local name=$1 conns=$2 share=$3 get=${4:-}
  log "wrk $name: $conns connections, post share $share${get:+, GET $get}, ${DURATION}s"
  local before; before=$(cpu_ticks)
  GET_PATH=$get POST_SHARE=$share PLAYERS=$PLAYERS COUNTRIES=$COUNTRIES \
    timeout $((DURATION + 30)) wrk -t4 -c"$conns" -d"${DURATION}s" --timeout 5s \
    -s "$ROOT/bench/server/mix.lua" "http://127.0.0.1:$PORT/" > "$WORK/wrk-$name.txt"
  grep '^{' "$WORK/wrk-$name.txt" | tail -1 > "$WORK/wrk-$name.json"
  echo $(( $(cpu_ticks) - before )) > "$WORK/cpu-$name.txt"
}
# Redis runs beside the service from the start, and each Redis step runs
# right after the service's matching step, so that both see the same
# machine: on a shared machine the load of one minute is not the next's.
log "redis baseline on port $REDIS_PORT"
redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --save '' --appendonly no >"$WORK/redis.log" 2>&1 &
REDIS_PID=$!
for _ in $(seq 100); do
  redis-cli -p "$REDIS_PORT" ping >/dev/null 2>&1 && break
  sleep 0.1
done
# name connections command... (ZADD first, so that ZREVRANGE reads a set as
# large as the score table)
run_redis() {
  local name=$1 conns=$2; shift 2
  log "redis-benchmark $name: $conns connections"
  timeout 300 redis-benchmark -p "$REDIS_PORT" -c "$conns" -n 1000000 -r "$PLAYERS" --threads 4 --csv \
    "$@" | tail -1 > "$WORK/redis-$name.csv"
}
run_wrk mix64 64 0.5
run_wrk mix256 256 0.5
run_wrk post256 256 1
run_redis zadd256 256 ZADD scores __rand_int__ player:__rand_int__
run_wrk country256 256 0
run_redis zrevrange256 256 ZREVRANGE scores 0 29
run_wrk post64 64 1
run_redis zadd64 64 ZADD scores __rand_int__ player:__rand_int__
run_wrk country64 64 0
run_redis zrevrange64 64 ZREVRANGE scores 0 29

# The same reads while slow and idle clients hold connections open.
log "flood: $SLOW slow and $IDLE idle connections"
"$FLOOD" "$PORT" "$SLOW" "$IDLE" $((2 * DURATION + 15)) 2>"$WORK/flood.log" &
FLOOD_PID=$!
sleep 5
FLOOD_HELD=$(curl -sf "http://127.0.0.1:$PORT/metrics" | awk '/^velmora_http_connections / {print $2}')
run_wrk floodhealthz 64 0 /healthz
run_wrk floodcountry 64 0
wait "$FLOOD_PID" || true
grep flood-done "$WORK/flood.log" | tail -1 > "$WORK/flood.json"

# Two nodes on one PostgreSQL database (a throwaway cluster), the same
# players seeded by SQL: the 50/50 mix through both at once, and how long a
# post answered by one takes to show in the other's rankings.
log "two nodes on PostgreSQL"
PGDIR=$(mktemp -d /tmp/velmora-bench-pg-XXXXXX)
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$PGDIR"
as_postgres "$PGBIN/initdb" -D "$PGDIR/data" -A trust -U postgres -E UTF8 >"$WORK/initdb.log" 2>&1
as_postgres "$PGBIN/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/server.log" -w \
  -o "-k $PGDIR -c listen_addresses='' -c max_connections=400 -c shared_buffers=512MB" start >&2
as_postgres psql -h "$PGDIR" -U postgres -q -c "CREATE DATABASE velmora" >&2
PGURI="postgresql:///velmora?host=$PGDIR&user=postgres"
start_node() {
  "$BUILD/apps/velmora-server/velmora-server" --listen "127.0.0.1:$1" --db "$PGURI" \
    --no-rate-limit --quiet --threads "$THREADS" --keep-alive 1000000 \
    --max-connections-per-address 1024 2>"$WORK/node-$1.log" &
  NODE_PIDS+=($!)
  for _ in $(seq 600); do curl -sf "http://127.0.0.1:$1/healthz" >/dev/null 2>&1 && return; sleep 0.1; done
  log "node on $1 did not start"; cat "$WORK/node-$1.log" >&2; exit 1
}
NODE_A=$((PORT + 10))
NODE_B=$((PORT + 11))
start_node "$NODE_A"  # makes the schema
as_postgres psql -h "$PGDIR" -U postgres -d velmora -q -c "
  INSERT INTO players (id_user, name, avatar, country, score, reached_at, created_at, updated_at, seq)
  SELECT 'bench' || n, 'Player' || n, 'Null',
         (ARRAY['US','RU','FR','DE','ES','PT','SA','JP','KR','CN','VN','ZA','BY','BJ','HK',
                'DK','BE','EE','FU','FI','JR','IL','HU','IS','ID','IT','LV','LT','NO','PL',
                'RO','SP','SK','SI','SE','TH','TR','UA','GB','CA','BR','MX','AR','IN','AU',
                'NZ','NL','AT','CH','IE'])[n % $COUNTRIES + 1],
         (random() * 5000000)::bigint, n, n, n, nextval('players_seq')
  FROM generate_series(0, $PLAYERS - 1) AS n;" >&2
start_node "$NODE_B"
# Node A reads the seeded rows through its change feed.
for _ in $(seq 600); do
  rows=$(curl -sf "http://127.0.0.1:$NODE_A/metrics" | awk '/^velmora_store_caught_up_rows_total / {print $2}')
  [ "${rows:-0}" -ge "$PLAYERS" ] && break
  sleep 0.1
done
VISIBLE_MS=$(python3 - "$NODE_A" "$NODE_B" <<'PY'
import sys, time, urllib.request
a, b = sys.argv[1], sys.argv[2]
def post(port, path, body):
    req = urllib.request.Request(f"http://127.0.0.1:{port}/{path}", data=body.encode(),
                                 headers={"Content-Type": "application/x-www-form-urlencoded"})
    return urllib.request.urlopen(req, timeout=5).read().decode()
worst = 0.0
for i in range(20):
    name = f"Fresh{i}"
    assert post(a, "PostScoreVelmora.php", f"table=useVelmora&idUser=fresh{i}&name={name}"
                f"&avatar=Null&score={2147483000 + i}&country=Null") == "Done"
    start = time.monotonic()
    while name not in post(b, "GetScoreVelmora.php", "table=useVelmora&limit=1"):
        if time.monotonic() - start > 5: break
        time.sleep(0.002)
    worst = max(worst, time.monotonic() - start)
print(round(worst * 1000, 1))
PY
)
log "wrk two nodes: 64 connections each, post share 0.5, ${DURATION}s"
WRK_PIDS=()
for node in "$NODE_A" "$NODE_B"; do
  POST_SHARE=0.5 PLAYERS=$PLAYERS COUNTRIES=$COUNTRIES \
    timeout $((DURATION + 30)) wrk -t2 -c64 -d"${DURATION}s" --timeout 5s \
    -s "$ROOT/bench/server/mix.lua" "http://127.0.0.1:$node/" > "$WORK/wrk-node$node.txt" &
  WRK_PIDS+=($!)
done
wait "${WRK_PIDS[@]}" || true
for node in "$NODE_A" "$NODE_B"; do grep '^{' "$WORK/wrk-node$node.txt" | tail -1 > "$WORK/wrk-node$node.json"; done
for pid in "${NODE_PIDS[@]}"; do kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; done
NODE_PIDS=()

PEAK_RSS_KB=$(awk '/^VmHWM/ {print $2}' "/proc/$SERVER_PID/status")
UNFOLDED=$(curl -sf "http://127.0.0.1:$PORT/metrics" | awk '/^velmora_store_unfolded_posts / {print $2}')

ZCARD=$(redis-cli -p "$REDIS_PORT" zcard scores)

# SIGTERM under the flood, with posts under way: the time to exit, and every
# post answered "Done" must be in the file afterwards.
log "SIGTERM under the flood"
"$FLOOD" "$PORT" "$SLOW" "$IDLE" 12 8 >"$WORK/term-done.txt" 2>"$WORK/term-flood.log" &
TERM_FLOOD_PID=$!
sleep 5
TERM_START=$(date +%s%N)
kill -TERM "$SERVER_PID"
wait "$SERVER_PID" || true
TERM_MS=$(( ($(date +%s%N) - TERM_START) / 1000000 ))
SERVER_PID=""
wait "$TERM_FLOOD_PID" || true
TERM_LOST=$(python3 - "$WORK/scores.db" "$WORK/term-done.txt" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
kept = {row[0] for row in db.execute("SELECT id_user FROM players WHERE id_user LIKE 'flood-%'")}
done = [line.strip() for line in open(sys.argv[2]) if line.strip()]
print(sum(1 for i in done if i not in kept), len(done))
PY
)

python3 - "$WORK" "$ZCARD" "$LOAD_MS" "$LOADED_RSS_KB" "$PEAK_RSS_KB" "${UNFOLDED:-0}" \
  "${FLOOD_HELD:-0}" "$TERM_MS" $TERM_LOST "$(getconf CLK_TCK)" "$VISIBLE_MS" "$NODE_A" "$NODE_B" <<'PY'
import csv, json, os, sys
work, zcard = sys.argv[1], int(sys.argv[2])
load_ms, loaded_kb, peak_kb, unfolded = (float(v) for v in sys.argv[3:7])
flood_held, term_ms, term_lost, term_done, clk_tck, visible_ms = (float(v) for v in sys.argv[7:13])
node_a, node_b = sys.argv[13], sys.argv[14]
def out(metric, value, unit):
    print(json.dumps({"metric": metric, "value": round(value, 3), "unit": unit}))
def wrk(name):
    d = json.load(open(f"{work}/wrk-{name}.json"))
    secs = d["duration_us"] / 1e6
    return d["requests"] / secs, d["p50_us"] / 1000, d["p99_us"] / 1000, d["socket_errors"], d["non_2xx"]
def redis(name):
    row = next(csv.reader(open(f"{work}/{name}.csv")))
    # "test","rps","avg_latency_ms","min_latency_ms","p50_latency_ms","p95_latency_ms","p99_latency_ms","max_latency_ms"
    return float(row[1]), float(row[4]), float(row[6])
for name, label in [("mix64", "mix_64"), ("mix256", "mix_256"), ("country64", "country_top30_64"),
                    ("country256", "country_top30_256"), ("post64", "score_post_64"),
                    ("post256", "score_post_256")]:
    rps, p50, p99, errors, non2xx = wrk(name)
    out(f"server_{label}_rps", rps, "requests/s")
    out(f"server_{label}_p50", p50, "ms")
    out(f"server_{label}_p99", p99, "ms")
    out(f"server_{label}_errors", errors + non2xx, "requests")
for name in ("mix64", "mix256", "country64", "country256", "post64", "post256",
             "floodhealthz", "floodcountry"):
    d = json.load(open(f"{work}/wrk-{name}.json"))
    ticks = float(open(f"{work}/cpu-{name}.txt").read())
    out(f"server_{name}_cpu_per_request", ticks / clk_tck * 1e6 / max(d["requests"], 1), "us")
for name, label in [("floodhealthz", "healthz"), ("floodcountry", "country_top30")]:
    rps, p50, p99, errors, non2xx = wrk(name)
    out(f"server_flood_{label}_64_rps", rps, "requests/s")
    out(f"server_flood_{label}_64_p99", p99, "ms")
    out(f"server_flood_{label}_64_errors", errors + non2xx, "requests")
flood = json.load(open(f"{work}/flood.json"))
out("server_flood_connections_open", flood_held, "connections")
out("server_flood_client_held_mean", flood["mean_held"], "connections")
out("server_flood_reconnects", flood["reconnects"], "connections")
out("server_sigterm_under_flood_exit", term_ms, "ms")
out("server_sigterm_posts_done", term_done, "posts")
out("server_sigterm_posts_done_lost", term_lost, "posts")
nodes = [wrk(f"node{n}") for n in (node_a, node_b)]
out("pg_two_nodes_mix_64x2_rps", sum(n[0] for n in nodes), "requests/s")
out("pg_two_nodes_mix_64x2_p99", max(n[2] for n in nodes), "ms")
out("pg_two_nodes_mix_64x2_errors", sum(n[3] + n[4] for n in nodes), "requests")
out("pg_cross_node_visible_worst_of_20", visible_ms, "ms")
out("server_start_to_healthy", load_ms, "ms")
out("server_rss_loaded", loaded_kb / 1024, "MiB")
out("server_rss_peak", peak_kb / 1024, "MiB")
out("server_unfolded_posts_after_load", unfolded, "posts")
out("redis_zset_members", zcard, "members")
for conns in (64, 256):
    zadd, zadd50, zadd99 = redis(f"redis-zadd{conns}")
    zrev, zrev50, zrev99 = redis(f"redis-zrevrange{conns}")
    out(f"redis_zadd_{conns}_rps", zadd, "requests/s")
    out(f"redis_zadd_{conns}_p99", zadd99, "ms")
    out(f"redis_zrevrange30_{conns}_rps", zrev, "requests/s")
    out(f"redis_zrevrange30_{conns}_p99", zrev99, "ms")
    country = wrk(f"country{conns}")[0]
    post = wrk(f"post{conns}")[0]
    mix = wrk(f"mix{conns}")[0]
    out(f"ratio_country_top30_to_zrevrange_{conns}", country / zrev, "ratio")
    out(f"ratio_score_post_to_zadd_{conns}", post / zadd, "ratio")
    # In the 50/50 mix each kind gets half of the requests.
    out(f"ratio_mix_country_to_zrevrange_{conns}", mix / 2 / zrev, "ratio")
    out(f"ratio_mix_post_to_zadd_{conns}", mix / 2 / zadd, "ratio")
PY
