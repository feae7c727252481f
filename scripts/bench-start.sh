#!/usr/bin/env bash
# Start-up of the game beside a bare Qt Widgets window, measured the same way in one run:
# the first paint of the first window (its picture drawn and flushed, not just mapped) and
# the resident and private dirty memory three seconds after start. Then the game is seated
# and plays one bet of the bot (quick pauses, a fixed deal), and its memory is read again
# with the result on the screen (BET=0 skips the bet). Both run under one Xvfb with a private
# PulseAudio, as on a desktop, with warm home folders, in alternating runs; the script
# prints each median and the game's ratio to the bare window. The game is started as from
# the desktop, without arguments (the records host comes through the environment).
#   RUNS=9 SIZE=1920x1080 scripts/bench-start.sh [-- extra game options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${FORTAKLYA_BUILD_DIR:-$root/build}"
game="$build/game/fortaklya"
server="$build/server/fortaklya-records"
runs="${RUNS:-9}"
size="${SIZE:-1920x1080}"
settle="${SETTLE:-3}"
[ "${1:-}" = "--" ] && shift
[ -x "$game" ] || { echo "build first: scripts/test.sh or scripts/play.sh" >&2; exit 1; }
bet="${BET:-1}"
for tool in Xvfb pulseaudio g++ pkg-config xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  [ -n "${pulse_env:-}" ] && env $pulse_env pulseaudio --kill 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The bare window: one label and one button in a window of the start window's size, with
# the same first-paint report as the game.
bare="$build/bench/bare-qt-window"
if [ ! -x "$bare" ] || [ "$0" -nt "$bare" ]; then
  mkdir -p "$build/bench"
  cat >"$build/bench/bare.cpp" <<'EOF'
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

class Reporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            done_ = true;
            QTimer::singleShot(0, this, [] {
                timespec now{}, cpu{};
                clock_gettime(CLOCK_REALTIME, &now);
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                std::fprintf(stderr, "first-paint %lld cpu %lld\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000,
                             (long long)cpu.tv_sec * 1000000 + cpu.tv_nsec / 1000);
                std::fflush(stderr);
            });
        }
        return false;
    }

private:
    bool done_ = false;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Reporter reporter;
    app.installEventFilter(&reporter);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(496, 368);
    QLabel label(QStringLiteral("Привет"), &window);
    label.setGeometry(160, 24, 177, 34);
    QPushButton button(QStringLiteral("Поехали!"), &window);
    button.setGeometry(400, 328, 89, 33);
    window.show();
    return app.exec();
}
EOF
  # shellcheck disable=SC2046
  g++ -std=c++17 -O2 -fPIC -o "$bare" "$build/bench/bare.cpp" $(pkg-config --cflags --libs Qt6Widgets)
fi

# A display of its own.
for n in $(seq 180 230); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 "${size}x24" -noreset -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done

# A private sound server with a null sink (tests/support/sound_server.h does the same).
mkdir -m 700 "$work/pulse"
pulse_env="HOME=$work/pulse XDG_RUNTIME_DIR=$work/pulse"
env $pulse_env pulseaudio -D --exit-idle-time=-1 -n --disallow-exit \
  --load="module-null-sink sink_name=bench" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" >/dev/null 2>&1 ||
  { echo "the sound server would not start" >&2; exit 1; }
for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.05; done

# The records server on loopback, so the game talks to a server that answers.
host=127.0.0.1:1
if [ -x "$server" ]; then
  "$server" --listen 127.0.0.1:0 --db "$work/records.sqlite3" >"$work/server.out" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do grep -q listening "$work/server.out" 2>/dev/null && break; sleep 0.05; done
  host=$(sed -n 's/^listening on //p' "$work/server.out")
fi

# Warm home folders, kept over all runs.
mkdir -p "$work/home-game" "$work/home-bare" "$work/run-game" "$work/run-bare"
chmod 700 "$work/run-game" "$work/run-bare"

# Private dirty memory of a process, in kB: what it alone holds and has written.
private_dirty() { awk '/^Private_Dirty:/ {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

# Gives window $1 the keyboard once it is viewable: focus is refused (BadMatch) before.
focus() {
  for _ in $(seq 200); do
    DISPLAY="$display" xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' && break
    sleep 0.05
  done
  DISPLAY="$display" xdotool windowfocus --sync "$1"
}

# The game of process $1 at its table plays one bet: Enter in the start window seats the
# player, the stake is typed into the stake box, which has the keyboard, and Enter plays it;
# the bet is over when its result message shows. Prints "<RSS kB> <private dirty kB>" then.
play_bet() {
  local pid=$1 start table message
  start=$(DISPLAY="$display" xdotool search --sync --onlyvisible --pid "$pid" --name '^Фортакля$' | head -n1)
  focus "$start"
  DISPLAY="$display" xdotool key Return
  table=$(DISPLAY="$display" xdotool search --sync --onlyvisible --pid "$pid" --name '^Фортакля \(' | head -n1)
  focus "$table"
  DISPLAY="$display" xdotool type --delay 20 10
  DISPLAY="$display" xdotool key Return
  message=
  for _ in $(seq 600); do
    message=$(DISPLAY="$display" xdotool search --onlyvisible --pid "$pid" --name '^Фортакля$' 2>/dev/null | head -n1) &&
      [ -n "$message" ] && break
    sleep 0.05
  done
  [ -n "$message" ] || { echo "game: no result message after the bet" >&2; exit 1; }
  sleep 1
  echo "$(rss "$pid") $(private_dirty "$pid")"
}

# run NAME [VARIABLE=VALUE...] PROGRAM [ARGS...]: prints "<ms to first paint> <RSS in kB after $settle s> <processor ms
# used by the first paint> <private dirty kB after $settle s>", and for the game with a bet
# " <RSS kB> <private dirty kB>" after it.
run() {
  local name=$1; shift
  local err="$work/$name.err"
  local start
  start=${EPOCHREALTIME/./}
  env DISPLAY="$display" HOME="$work/home-$name" XDG_RUNTIME_DIR="$work/run-$name" \
      PULSE_SERVER="unix:$work/pulse/native" PULSE_SINK=bench \
      DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent FORTAKLYA_REPORT_FIRST_PAINT=1 \
      "$@" >/dev/null 2>"$err" &
  local pid=$!
  sleep "$settle"
  local rss dirty after=""
  rss=$(rss "$pid")
  dirty=$(private_dirty "$pid")
  if [ "$name" = game ] && [ "$bet" = 1 ]; then
    after=" $(play_bet "$pid")"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local painted cpu
  read -r painted cpu < <(sed -n 's/^first-paint \([0-9]*\) cpu \([0-9]*\)$/\1 \2/p' "$err" | head -n1) || true
  if [ -z "${painted:-}" ]; then
    echo "$name: no first paint reported; its stderr:" >&2
    cat "$err" >&2
    exit 1
  fi
  echo "$(( (painted - start) / 1000 )) $rss $(( cpu / 1000 )) $dirty$after"
}

# The bet's deal and pace: the bot misses all thirteen cards, with short pauses. Neither
# changes the start.
game_env=(FORTAKLYA_RECORDS_HOST="$host" FORTAKLYA_SEED="${SEED:-3}" FORTAKLYA_PAUSE_SCALE="${PAUSE_SCALE:-0.05}")

# One run of each first, unmeasured: fills the file cache and the font cache.
run bare "$bare" >/dev/null
run game "${game_env[@]}" "$game" "$@" >/dev/null

: >"$work/bare.txt"
: >"$work/game.txt"
for i in $(seq "$runs"); do
  if [ $((i % 2)) = 1 ]; then
    run bare "$bare" >>"$work/bare.txt"
    run game "${game_env[@]}" "$game" "$@" >>"$work/game.txt"
  else
    run game "${game_env[@]}" "$game" "$@" >>"$work/game.txt"
    run bare "$bare" >>"$work/bare.txt"
  fi
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
bare_paint=$(cut -d' ' -f1 "$work/bare.txt" | median)
game_paint=$(cut -d' ' -f1 "$work/game.txt" | median)
bare_rss=$(cut -d' ' -f2 "$work/bare.txt" | median)
game_rss=$(cut -d' ' -f2 "$work/game.txt" | median)
bare_cpu=$(cut -d' ' -f3 "$work/bare.txt" | median)
game_cpu=$(cut -d' ' -f3 "$work/game.txt" | median)
bare_dirty=$(cut -d' ' -f4 "$work/bare.txt" | median)
game_dirty=$(cut -d' ' -f4 "$work/game.txt" | median)
echo "screen $size, $runs alternating runs each, medians (sound server and records server running)"
echo "game first paints: $(cut -d' ' -f1 "$work/game.txt" | tr '\n' ' ')ms"
echo "bare first paints: $(cut -d' ' -f1 "$work/bare.txt" | tr '\n' ' ')ms"
awk -v gp="$game_paint" -v bp="$bare_paint" -v gr="$game_rss" -v br="$bare_rss" -v s="$settle" \
    -v gc="$game_cpu" -v bc="$bare_cpu" 'BEGIN {
  printf "first paint: game %d ms, bare Qt %d ms, ratio %.2f (goal: at most 1.3)\n", gp, bp, gp / bp
  printf "processor time to first paint: game %d ms, bare Qt %d ms, ratio %.2f\n", gc, bc, gc / bc
  printf "RSS after %s s: game %.1f MB, bare Qt %.1f MB, ratio %.2f\n", s, gr / 1024, br / 1024, gr / br
}'
awk -v gd="$game_dirty" -v bd="$bare_dirty" -v s="$settle" 'BEGIN {
  printf "private dirty after %s s: game %.1f MB, bare Qt %.1f MB, game pays %.1f MB more\n", s, gd / 1024, bd / 1024, (gd - bd) / 1024
}'
if [ "$bet" = 1 ]; then
  bet_rss=$(cut -d' ' -f5 "$work/game.txt" | median)
  bet_dirty=$(cut -d' ' -f6 "$work/game.txt" | median)
  awk -v r="$bet_rss" -v d="$bet_dirty" 'BEGIN {
    printf "after a bet: game RSS %.1f MB, private dirty %.1f MB\n", r / 1024, d / 1024
  }'
fi
