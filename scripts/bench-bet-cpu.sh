#!/usr/bin/env bash
# Plays one whole bet of the bot at the normal pace under Xvfb and prints the processor
# time of the game, and of the sound daemon, against the wall time of the bet. The turns
# must idle while they pause and the music must cost little: the goal is at most 1 % of
# one core for the game.
#
# By default the game plays into a private PulseAudio with a null sink, as on a real
# desktop; BENCH_SOUND=0 runs it with no sound server at all. SEED picks the deal; the default one has the bot miss all thirteen, the longest bet.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${FORTAKLYA_BUILD_DIR:-$root/build}"
game="$build/game/fortaklya"
server="$build/server/fortaklya-records"
[ -x "$game" ] && [ -x "$server" ] || { echo "build first: scripts/test.sh or scripts/play.sh" >&2; exit 1; }
sound="${BENCH_SOUND:-1}"

work=$(mktemp -d)
chmod 700 "$work"
display=:$((170 + RANDOM % 50))
pulse_pid=
cleanup() {
  kill "${game_pid:-}" "${server_pid:-}" "${x_pid:-}" 2>/dev/null || true
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
x_pid=$!
"$server" --listen 127.0.0.1:0 --db "$work/records.sqlite3" >"$work/server.out" 2>/dev/null &
server_pid=$!

# The sound server lives in the work folder: its own HOME, runtime folder and socket.
export HOME=$work XDG_RUNTIME_DIR=$work
if [ "$sound" = 1 ]; then
  command -v pulseaudio >/dev/null || { echo "pulseaudio is not installed (BENCH_SOUND=0 runs without sound)" >&2; exit 1; }
  pulseaudio -D --exit-idle-time=-1 -n --disallow-exit --load="module-null-sink sink_name=bench" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$work/native" >"$work/pulse.out" 2>&1 \
    || { cat "$work/pulse.out" >&2; exit 1; }
  for _ in $(seq 100); do [ -s "$work/pulse/pid" ] && [ -S "$work/native" ] && break; sleep 0.05; done
  pulse_pid=$(cat "$work/pulse/pid")
  export PULSE_SERVER="unix:$work/native" PULSE_SINK=bench
else
  export PULSE_SERVER="unix:/nonexistent/pulse/native"
fi

for _ in $(seq 100); do grep -q listening "$work/server.out" 2>/dev/null && break; sleep 0.05; done
host=$(sed -n 's/^listening on //p' "$work/server.out")
export DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
sleep 0.5

# The layout's own size, and none of the player's preferences or unsent records.
FORTAKLYA_SCALE=1 XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  "$game" --records-host "$host" --seed "${SEED:-3}" --pause-scale 1 >/dev/null 2>"$work/game.err" &
game_pid=$!

window() { # the visible game window of this size: id x y
  for id in $(xdotool search --onlyvisible --pid "$game_pid" --name '^Фортакля' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]; then echo "$id $X $Y"; return 0; fi
  done
  return 1
}
wait_window() { local end=$((SECONDS + ${3:-20})); while [ $SECONDS -lt "$end" ]; do window "$1" "$2" && return 0; sleep 0.05; done; return 1; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

read -r _ sx sy < <(wait_window 496 368) || { echo "no start window" >&2; exit 1; }
xdotool mousemove --sync $((sx + 444)) $((sy + 344)) click 1
table=
for _ in $(seq 200); do
  table=$(xdotool search --onlyvisible --pid "$game_pid" --name '^Фортакля \(' 2>/dev/null | head -n1) && [ -n "$table" ] && break
  sleep 0.05
done
[ -n "$table" ] || { echo "no table window" >&2; exit 1; }
# Focus is refused (BadMatch) until the window is viewable; a slow table maps late.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
for _ in $(seq 200); do viewable "$table" && break; sleep 0.05; done
viewable "$table" || { echo "the table window never became viewable" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$table")"
menu=$((HEIGHT - 405))
# Click into the stake box and give the table the keyboard focus, or the keys may be lost.
xdotool mousemove --sync $((X + 180)) $((Y + menu + 284)) click 1
xdotool windowfocus --sync "$table"
xdotool type --delay 20 10
sleep 0.5

hz=$(getconf CLK_TCK)
game_start=$(ticks "$game_pid")
pulse_start=0
[ -n "$pulse_pid" ] && pulse_start=$(ticks "$pulse_pid")
start_ns=$(date +%s%N)
xdotool mousemove --sync $((X + 180)) $((Y + menu + 336)) click 1
wait_window 295 95 120 >/dev/null || { echo "no result message" >&2; exit 1; }
end_ns=$(date +%s%N)
game_end=$(ticks "$game_pid")
rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$game_pid/status")
pulse_end=0
[ -n "$pulse_pid" ] && pulse_end=$(ticks "$pulse_pid")

# A refused stake shows its message at once; a real bet turns cards for many seconds.
wall_ms=$(((end_ns - start_ns) / 1000000))
if [ "$wall_ms" -lt 5000 ]; then
  echo "the message came after ${wall_ms} ms: the stake was refused, no bet was played" >&2
  exit 1
fi

awk -v g=$((game_end - game_start)) -v p=$((pulse_end - pulse_start)) -v hz="$hz" -v ns=$((end_ns - start_ns)) \
    -v sound="$sound" 'BEGIN {
  wall = ns / 1e9
  printf "bet: wall %.2f s, game CPU %.2f s, %.2f %% of one core (goal: at most 1 %%)\n", wall, g / hz, 100 * g / hz / wall
  if (sound == 1)
    printf "sound daemon: CPU %.2f s, %.2f %% of one core\n", p / hz, 100 * p / hz / wall
  else
    print "sound daemon: none (BENCH_SOUND=0)"
}'
awk -v kb="$rss_kb" 'BEGIN { printf "game memory after the bet: %.1f MB resident (goal: at most 45 MB)\n", kb / 1024 }'
if [ -s "$work/game.err" ]; then
  echo "game's warnings:"
  sort "$work/game.err" | uniq -c | sort -rn | head -n 10
fi
