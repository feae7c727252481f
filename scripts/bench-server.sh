#!/usr/bin/env bash
# Loads fortaklya-records on loopback with wrk and compares its records.dat with nginx
# serving the same file statically, at 32 and at 128 connections, then measures durable
# submissions at 32 connections. Loopback only; every run is bounded by its seconds.
#   scripts/bench-server.sh [seconds per run]    (default 10)
# BENCH_ROUNDS (default 2) runs of each, in turns; each side is judged by its best
# requests/s and its best p99.
# Builds a Release server in build-bench unless FORTAKLYA_RECORDS_SERVER names a binary.
# Run as root (nginx wants to open its own log and temp paths).
set -euo pipefail

seconds=${1:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
server_bin=${FORTAKLYA_RECORDS_SERVER:-}
if [ -z "$server_bin" ]; then
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFORTAKLYA_BUILD_TESTS=OFF $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
  cmake --build "$root/build-bench" --target fortaklya-records -j2 >/dev/null
  server_bin=$root/build-bench/server/fortaklya-records
fi
for tool in wrk nginx curl sqlite3 python3; do
  command -v "$tool" >/dev/null || { echo "bench-server: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/fortaklya-bench.XXXXXX)
chmod 755 "$work" # nginx workers drop root and must read the file
server_pid=
nginx_pid=
cleanup() {
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

records_path=/games/tesmora/fortaklya/internet/one/records.dat

# --- the records server, log to a file as it would run for real; every wrk connection
# comes from one address, so the per-address limits are off
"$server_bin" --listen 127.0.0.1:0 --db "$work/records.sqlite3" --rate-burst 0 --max-per-address 0 \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do grep -q '^listening on' "$work/server.out" 2>/dev/null && break; sleep 0.1; done
server_addr=$(sed -n 's/^listening on //p' "$work/server.out")
[ -n "$server_addr" ] || { echo "bench-server: the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

# A full top ten with Cyrillic names, so both servers send a realistic file.
names=(Сова Лис Ёж Кот Бобр Енот Ворон Гусь Anonymous Щука)
for i in "${!names[@]}"; do
  line=$(python3 -c 'import sys,urllib.parse; n,s=sys.argv[1],sys.argv[2]; print(urllib.parse.quote((" 1"+n.rjust(50)+s.rjust(10)).encode("cp1251"), safe="-._~"))' "${names[$i]}" $((5200 - i * 450)))
  curl -sf "http://$server_addr/games/tesmora/fortaklya/game_save.php?Code=$line" >/dev/null
done

# --- nginx with the same bytes, on its own free loopback port
mkdir -p "$work/www$(dirname $records_path)" "$work/nginx-temp"
curl -sf "http://$server_addr$records_path" -o "$work/www$records_path"
nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log $work/nginx-access.log;
  client_body_temp_path $work/nginx-temp/body;
  proxy_temp_path $work/nginx-temp/proxy;
  fastcgi_temp_path $work/nginx-temp/fastcgi;
  uwsgi_temp_path $work/nginx-temp/uwsgi;
  scgi_temp_path $work/nginx-temp/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    location / { default_type "text/plain; charset=windows-1251"; }
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
for _ in $(seq 50); do curl -sf "http://127.0.0.1:$nginx_port$records_path" -o /dev/null && break; sleep 0.1; done
cmp -s <(curl -sf "http://127.0.0.1:$nginx_port$records_path") "$work/www$records_path" \
  || { echo "bench-server: nginx does not serve the file" >&2; cat "$work/nginx-error.log" >&2; exit 1; }

to_ms() { # wrk's "850.00us", "1.23ms", "1.02s" -> milliseconds
  awk -v t="$1" 'BEGIN { v = t + 0; if (t ~ /us$/) v /= 1000; else if (t ~ /ms$/) v = v; else if (t ~ /m$/) v *= 60000; else if (t ~ /s$/) v *= 1000; printf "%.3f", v }'
}

run_wrk() { # label connections url [script [script argument]]
  local label=$1 connections=$2 url=$3 script=${4:-} script_arg=${5:-}
  local out
  out=$(wrk -t2 -c"$connections" -d"${seconds}s" --timeout 5s --latency ${script:+-s "$script"} "$url" \
    ${script_arg:+-- "$script_arg"})
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "bench-server: the records server stopped during \"$label\"; its last log lines:" >&2
    tail -n 3 "$work/server.log" >&2
    exit 1
  fi
  echo "$out" >"$work/wrk-$label.txt"
  local rps p50 p90 p99 errors
  rps=$(awk '/^Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out")
  p90=$(awk '$1=="90%" {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx/ {print "non-2xx:" $NF} /Socket errors/ {print "socket:" $0}' <<<"$out" | tr '\n' ' ')
  printf '%-30s %12s %10s %10s %10s  %s\n' "$label" "$rps" "$p50" "$p90" "$p99" "${errors:-}"
  last_rps=$rps
  last_p99=$(to_ms "$p99")
}

echo "wrk: 2 threads, ${seconds}s per run; records.dat is $(stat -c %s "$work/www$records_path") bytes; $(nproc) processors; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-30s %12s %10s %10s %10s\n' "run" "requests/s" "p50" "p90" "p99"
verdicts=()
failed=0
# Other work on the machine comes and goes; each side gets the same number of runs,
# taken in turns, and each is judged by its best requests/s and its best p99.
rounds=${BENCH_ROUNDS:-2}
best() { # "rps p99" pairs on stdin -> the highest rps and the lowest p99
  awk 'NF == 2 { if ($1 > rps) rps = $1; if (p99 == "" || $2 < p99) p99 = $2 } END { print rps, p99 }'
}
for c in 32 128; do
  nginx_runs= server_runs=
  for r in $(seq "$rounds"); do
    run_wrk "records.dat nginx c=$c #$r" "$c" "http://127.0.0.1:$nginx_port$records_path"
    nginx_runs+="$last_rps $last_p99"$'\n'
    run_wrk "records.dat server c=$c #$r" "$c" "http://$server_addr$records_path"
    server_runs+="$last_rps $last_p99"$'\n'
  done
  read -r nginx_rps nginx_p99 < <(printf '%s' "$nginx_runs" | best)
  read -r server_rps server_p99 < <(printf '%s' "$server_runs" | best)
  ratio=$(python3 -c "print(f'{$server_rps / $nginx_rps:.2f}')")
  p99_ratio=$(python3 -c "print(f'{$server_p99 / max($nginx_p99, 0.001):.2f}')")
  ok=$(python3 -c "print('met' if $server_rps >= 0.9 * $nginx_rps and $server_p99 <= 2 * $nginx_p99 else 'MISSED')")
  [ "$ok" = met ] || failed=1
  verdicts+=("records.dat c=$c: best $server_rps/s against nginx's $nginx_rps/s = ${ratio}x (goal >= 0.90); p99 ${server_p99} ms against ${nginx_p99} ms = ${p99_ratio}x (goal <= 2): $ok")
done
# Each submission is answered only after its commit's fsync, and a connection has one
# submission in flight: 32 connections cannot pass 32 / (time of one commit).
commit_ms=$(python3 - "$work/probe.sqlite3" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("PRAGMA journal_mode=WAL"); db.execute("PRAGMA synchronous=FULL")
db.execute("CREATE TABLE t (x)")
times = []
for i in range(200):
    t = time.perf_counter()
    db.execute("BEGIN IMMEDIATE"); db.execute("INSERT INTO t VALUES (?)", (i,)); db.execute("COMMIT")
    times.append(time.perf_counter() - t)
times.sort()
print(f"{times[len(times) // 2] * 1000:.3f}")
PY
)
ceiling=$(python3 -c "print(int(32 / ($commit_ms / 1000)))")
before=$(sqlite3 "$work/records.sqlite3" 'SELECT count(*) FROM records')
submission_runs=
completed=0
for r in $(seq "$rounds"); do
  run_wrk "submissions server c=32 #$r" 32 "http://$server_addr/" "$root/server/bench/submissions.lua" "$r"
  submission_runs+="$last_rps $last_p99"$'\n'
  completed=$((completed + $(awk '/requests in/ {print $1}' "$work/wrk-submissions server c=32 #$r.txt")))
done
after=$(sqlite3 "$work/records.sqlite3" 'SELECT count(*) FROM records')
read -r submissions_rps _ < <(printf '%s' "$submission_runs" | best)
ok=$(python3 -c "print('met' if $submissions_rps >= 20000 else 'MISSED')")
[ "$ok" = met ] || failed=1

echo
printf '%s\n' "${verdicts[@]}"
echo "submissions c=32: best $submissions_rps per second committed with synchronous=FULL (goal >= 20000): $ok;"
echo "             $((after - before)) rows stored for $completed answered requests;"
echo "             for scale: one small durable commit on this disk just now took ${commit_ms} ms"
echo "             (median of 200); 32 connections waiting one such commit each would get $ceiling a second"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
