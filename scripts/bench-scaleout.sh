#!/usr/bin/env bash
# Side by side on loopback: one records server on SQLite, one on PostgreSQL, and two on
# one PostgreSQL behind nginx; reads of records.dat at 32 and 128 connections (against
# nginx serving the same bytes from a file) and durable saves at 32 connections.
#   scripts/bench-scaleout.sh [seconds per run]    (default 5)
# BENCH_ROUNDS (default 5) runs of each read, taken in turns; the table shows medians.
# PostgreSQL is a throwaway cluster (tests/server/pg_cluster.sh) with fsync on.
# Run as root (nginx and the cluster's unprivileged owner). Everything started here is
# stopped by its pid on exit.
set -euo pipefail

seconds=${1:-5}
rounds=${BENCH_ROUNDS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
server_bin=${FORTAKLYA_RECORDS_SERVER:-}
if [ -z "$server_bin" ]; then
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFORTAKLYA_BUILD_TESTS=OFF $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
  cmake --build "$root/build-bench" --target fortaklya-records -j2 >/dev/null
  server_bin=$root/build-bench/server/fortaklya-records
fi
for tool in wrk nginx curl python3 psql; do
  command -v "$tool" >/dev/null || { echo "bench-scaleout: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/fortaklya-bench.XXXXXX)
chmod 755 "$work"
pids=()
nginx_pids=()
pg_pointer=$work/pg-cluster
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  for pid in "${nginx_pids[@]}"; do kill -QUIT "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  "$root/tests/server/pg_cluster.sh" destroy "$pg_pointer" || true
  rm -rf "$work"
}
trap cleanup EXIT

records_path=/games/tesmora/fortaklya/internet/one/records.dat
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

FORTAKLYA_PG_FSYNC=on "$root/tests/server/pg_cluster.sh" init "$pg_pointer"
pg_uri=$(cat "$(cat "$pg_pointer")/uri")
psql -q "$pg_uri" -c "CREATE DATABASE bench" >/dev/null
bench_uri=${pg_uri/@\/postgres\?/@\/bench\?}

start_server() { # name db [extra options] -> sets last_addr
  local name=$1 db=$2
  shift 2
  "$server_bin" --listen 127.0.0.1:0 --db "$db" --rate-burst 0 --max-per-address 0 "$@" \
    >"$work/$name.out" 2>"$work/$name.log" &
  pids+=($!)
  for _ in $(seq 100); do grep -q '^listening on' "$work/$name.out" 2>/dev/null && break; sleep 0.1; done
  last_addr=$(sed -n 's/^listening on //p' "$work/$name.out")
  [ -n "$last_addr" ] || { echo "bench-scaleout: $name did not start" >&2; cat "$work/$name.log" >&2; exit 1; }
}
start_nginx() { # name conf-body -> sets last_port
  local name=$1 body=$2
  last_port=$(free_port)
  mkdir -p "$work/$name-temp"
  cat >"$work/$name.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/$name.pid;
error_log $work/$name-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/$name-temp/body;
  proxy_temp_path $work/$name-temp/proxy;
  fastcgi_temp_path $work/$name-temp/fastcgi;
  uwsgi_temp_path $work/$name-temp/uwsgi;
  scgi_temp_path $work/$name-temp/scgi;
  ${body//@PORT@/$last_port}
}
CONF
  nginx -c "$work/$name.conf" -p "$work" &
  nginx_pids+=($!)
  for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$last_port/" && break; sleep 0.1; done
}

start_server sqlite "$work/records.sqlite3"; sqlite_addr=$last_addr
start_server pg-one "$bench_uri"; pg_one_addr=$last_addr
start_server pg-a "$bench_uri" --trust-proxy 127.0.0.1; pg_a_addr=$last_addr
start_server pg-b "$bench_uri" --trust-proxy 127.0.0.1; pg_b_addr=$last_addr
# The two servers behind nginx, as docs/deploy.md shows it.
start_nginx balancer "
  upstream fortaklya_records { server $pg_a_addr; server $pg_b_addr; keepalive 64; }
  server {
    listen 127.0.0.1:@PORT@;
    location = $records_path {
      limit_except GET { deny all; }
      proxy_pass http://fortaklya_records;
      proxy_http_version 1.1;
      proxy_set_header Connection \"\";
      proxy_set_header X-Real-IP \$remote_addr;
      proxy_pass_request_body off;
      proxy_set_header Content-Length \"\";
    }
    location = /games/tesmora/fortaklya/game_save.php {
      limit_except GET { deny all; }
      proxy_pass http://fortaklya_records;
      proxy_http_version 1.1;
      proxy_set_header Connection \"\";
      proxy_set_header X-Real-IP \$remote_addr;
      proxy_pass_request_body off;
      proxy_set_header Content-Length \"\";
      proxy_buffering off;
    }
  }"
balancer_addr=127.0.0.1:$last_port

# A full top ten with Cyrillic names in each database.
names=(Сова Лис Ёж Кот Бобр Енот Ворон Гусь Anonymous Щука)
for i in "${!names[@]}"; do
  line=$(python3 -c 'import sys,urllib.parse; n,s=sys.argv[1],sys.argv[2]; print(urllib.parse.quote((" 1"+n.rjust(50)+s.rjust(10)).encode("cp1251"), safe="-._~"))' "${names[$i]}" $((5200000 - i * 450)))
  for addr in "$sqlite_addr" "$pg_one_addr"; do
    curl -sf "http://$addr/games/tesmora/fortaklya/game_save.php?Code=$line" >/dev/null
  done
done
sleep 1 # the servers behind nginx hear of the saves
mkdir -p "$work/www$(dirname $records_path)"
curl -sf "http://$sqlite_addr$records_path" -o "$work/www$records_path"
for addr in "$pg_one_addr" "$balancer_addr"; do
  cmp -s <(curl -sf "http://$addr$records_path") "$work/www$records_path" \
    || { echo "bench-scaleout: $addr does not serve the same records.dat" >&2; exit 1; }
done
start_nginx static "server { listen 127.0.0.1:@PORT@; root $work/www; location / { default_type \"text/plain; charset=windows-1251\"; } }"
static_addr=127.0.0.1:$last_port

run_wrk() { # connections url [script arg] -> "rps p99ms"
  local out
  out=$(wrk -t2 -c"$1" -d"${seconds}s" --timeout 5s --latency ${3:+-s "$3"} "$2" ${4:+-- "$4"})
  awk '/^Requests\/sec/ {rps = $2} $1 == "99%" {t = $2; v = t + 0; if (t ~ /us$/) v /= 1000; else if (t ~ /ms$/) v = v; else if (t ~ /s$/) v *= 1000; p99 = v}
       /Non-2xx/ {bad = $NF} END {printf "%s %.3f %s\n", rps, p99, bad + 0}' <<<"$out"
}
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

echo "wrk: 2 threads, ${seconds}s per run, $rounds runs of each read in turns (medians); $(nproc) processors; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %12s %10s %8s\n' "records.dat" "requests/s" "p99 ms" "x nginx"
targets=("nginx, a file|$static_addr" "one server, SQLite|$sqlite_addr" "one server, PostgreSQL|$pg_one_addr" "two servers, PostgreSQL, behind nginx|$balancer_addr")
for c in 32 128; do
  declare -A rps=() p99=()
  for r in $(seq "$rounds"); do
    for t in "${targets[@]}"; do
      read -r a b bad < <(run_wrk "$c" "http://${t#*|}$records_path")
      [ "$bad" = 0 ] || echo "bench-scaleout: $bad non-2xx answers from ${t%|*}" >&2
      rps[$t]+="$a"$'\n'
      p99[$t]+="$b"$'\n'
    done
  done
  base_rps=$(printf '%s' "${rps[${targets[0]}]}" | median)
  for t in "${targets[@]}"; do
    m=$(printf '%s' "${rps[$t]}" | median)
    printf '%-44s %12.0f %10.2f %8.2f\n' "${t%|*} c=$c" "$m" "$(printf '%s' "${p99[$t]}" | median)" \
      "$(python3 -c "print($m / $base_rps)")"
  done
  unset rps p99
done

printf '\n%-44s %12s %10s %12s\n' "durable saves, c=32" "saves/s" "p99 ms" "rows added"
count_rows() { if [ "$1" = sqlite ]; then python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM records").fetchone()[0])' "$work/records.sqlite3"; else psql -tA "$bench_uri" -c "SELECT count(*) FROM records"; fi; }
run=0
for t in "one server, SQLite|$sqlite_addr|sqlite" "one server, PostgreSQL|$pg_one_addr|pg" "two servers, PostgreSQL, behind nginx|$balancer_addr|pg"; do
  run=$((run + 1))
  IFS='|' read -r label addr kind <<<"$t"
  before=$(count_rows "$kind")
  read -r a b bad < <(run_wrk 32 "http://$addr/" "$root/server/bench/submissions.lua" "$run")
  after=$(count_rows "$kind")
  printf '%-44s %12.0f %10.2f %12s%s\n' "$label" "$a" "$b" "$((after - before))" "$([ "$bad" = 0 ] || echo "  ($bad non-2xx)")"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
