#!/usr/bin/env bash
# Installs what is missing, builds, starts the records server on loopback (or reuses
# one already running there) and plays. Arguments go to the game (try --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
host=127.0.0.1:8093

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fortaklya fortaklya-records

records_url="http://$host/games/tesmora/fortaklya/internet/one/records.dat"
server_pid=
if ! curl -fsS --max-time 2 -o /dev/null "$records_url" 2>/dev/null; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/fortaklya"
  mkdir -p "$data"
  "$build/server/fortaklya-records" --listen "$host" --db "$data/records.sqlite3" \
    >/dev/null 2>>"$data/records-server.log" &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    curl -fsS --max-time 1 -o /dev/null "$records_url" 2>/dev/null && break
    sleep 0.1
  done
fi

status=0
FORTAKLYA_RECORDS_HOST="${FORTAKLYA_RECORDS_HOST:-$host}" "$build/game/fortaklya" "$@" || status=$?
exit "$status"
