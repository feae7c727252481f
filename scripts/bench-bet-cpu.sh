#!/usr/bin/env bash
# Plays one whole bet of the bot at the normal pace under Xvfb and prints the game's
# processor time against the wall time of the bet. The turns must idle while they
# pause: the goal is under 2 % of one core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${FORTAKLYA_BUILD_DIR:-$root/build}"
game="$build/game/fortaklya"
server="$build/server/fortaklya-records"
[ -x "$game" ] && [ -x "$server" ] || { echo "build first: scripts/test.sh or scripts/play.sh" >&2; exit 1; }

work=$(mktemp -d)
display=:$((170 + RANDOM % 50))
cleanup() {
  kill "${game_pid:-}" "${server_pid:-}" "${x_pid:-}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
x_pid=$!
"$server" --listen 127.0.0.1:0 --db "$work/records.sqlite3" >"$work/server.out" 2>/dev/null &
server_pid=$!
for _ in $(seq 100); do grep -q listening "$work/server.out" 2>/dev/null && break; sleep 0.05; done
host=$(sed -n 's/^listening on //p' "$work/server.out")
export DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent XDG_RUNTIME_DIR=$work
sleep 0.5

"$game" --records-host "$host" --seed "${SEED:-11}" --pause-scale 1 >/dev/null 2>"$work/game.err" &
game_pid=$!

window() { # the visible game window of this size: id x y
  for id in $(xdotool search --onlyvisible --pid "$game_pid" --name '^Фортакля' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]; then echo "$id $X $Y"; return 0; fi
  done
  return 1
}
wait_window() { local end=$((SECONDS + ${3:-20})); while [ $SECONDS -lt "$end" ]; do window "$1" "$2" && return 0; sleep 0.05; done; return 1; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }

read -r _ sx sy < <(wait_window 496 368)
xdotool mousemove --sync $((sx + 444)) $((sy + 344)) click 1
sleep 1
table=$(xdotool search --onlyvisible --pid "$game_pid" --name '^Фортакля \(' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$table")"
menu=$((HEIGHT - 405))
xdotool mousemove --sync $((X + 180)) $((Y + menu + 284)) click 1
xdotool type 10
sleep 0.5

ticks_per_second=$(getconf CLK_TCK)
start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)
xdotool mousemove --sync $((X + 180)) $((Y + menu + 336)) click 1
wait_window 295 95 90 >/dev/null || { echo "no result message" >&2; exit 1; }
end_ns=$(date +%s%N)
end_ticks=$(cpu_ticks)

awk -v t=$((end_ticks - start_ticks)) -v hz="$ticks_per_second" -v ns=$((end_ns - start_ns)) 'BEGIN {
  cpu = t / hz; wall = ns / 1e9
  printf "bet: wall %.2f s, game CPU %.2f s, %.2f %% of one core (goal: under 2 %%)\n", wall, cpu, 100 * cpu / wall
}'
