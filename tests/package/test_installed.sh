#!/usr/bin/env bash
# The game as its Debian packages install it: both packages of build/deb (or of the folder
# given) unpacked into a scratch root with dpkg -x, the game started from there under Xvfb.
# It must show its start window with its start picture, load its sound and network modules,
# and start the packaged records server itself for its home (on loopback, at the address its
# keeper writes), which answers and goes away after the game has gone.
#
# Runs in a network namespace of its own when the system allows one, so the default
# records address is free whatever else runs on this machine; otherwise it needs that
# address free and exits 77 (skipped) when something already answers there.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
debs=$(cd "${1:-$root/build/deb}" && pwd)
artifacts="${FORTAKLYA_ARTIFACTS_DIR:-$root/build/artifacts/package}"
records_host=127.0.0.1:8093
records_path=/games/tesmora/fortaklya/internet/one/records.dat

fail() { echo "test_installed: FAIL: $*" >&2; exit 1; }
say() { echo "test_installed: $*" >&2; }

if [ -z "${FORTAKLYA_PACKAGE_TEST_NETNS:-}" ] && unshare -rn true 2>/dev/null; then
  exec env FORTAKLYA_PACKAGE_TEST_NETNS=1 unshare -rn "$0" "$debs"
fi
if [ -n "${FORTAKLYA_PACKAGE_TEST_NETNS:-}" ]; then
  ip link set lo up
fi
if curl -s -o /dev/null --max-time 2 "http://$records_host$records_path"; then
  say "SKIP: something already answers on $records_host"
  exit 77
fi

game_deb=$(ls "$debs"/fortaklya_*.deb)
server_deb=$(ls "$debs"/fortaklya-records_*.deb)
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
dpkg -x "$game_deb" "$scratch/root"
dpkg -x "$server_deb" "$scratch/root"
r="$scratch/root"

# The layout: the command in /usr/games links into the game's folder, which reaches its
# files in /usr/share/fortaklya; the desktop files are valid.
command="$r/usr/games/fortaklya"
[ -L "$command" ] || fail "/usr/games/fortaklya is not a link"
[[ "$(readlink "$command")" != /* ]] || fail "/usr/games/fortaklya is an absolute link"
game=$(readlink -f "$command")
game_dir=$(dirname "$game")
[[ "$game_dir" == "$r"/usr/lib/*/fortaklya ]] || fail "the game lies in $game_dir"
for f in Textures/cards/back.jpg Textures/cards/13_4.jpg Textures/images/logo_0.jpg Textures/embedded.rcc sounds/button.wav \
         music/01.mp3 libfortaklya-sound.so libfortaklya-network.so fortaklya-records-keeper; do
  [ -e "$game_dir/$f" ] || fail "the game's folder has no $f"
done
[ -f "$r/usr/share/fortaklya/Textures/cards/back.jpg" ] || fail "no pictures in /usr/share/fortaklya"
[ -x "$r/usr/bin/fortaklya-records" ] || fail "no /usr/bin/fortaklya-records"
desktop-file-validate "$r/usr/share/applications/fortaklya.desktop"
appstreamcli validate --no-net --pedantic "$r"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
  appstreamcli validate --no-net "$r"/usr/share/metainfo/*.metainfo.xml
version=$(dpkg-deb -f "$game_deb" Version)
[ "$("$command" --version)" = "fortaklya $version" ] || fail "--version says $("$command" --version), not $version"

# Under X, with a home of its own and a short linger for the server.
mkdir -p "$scratch/home" "$artifacts"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export FORTAKLYA_RECORDS_SERVER_LINGER=2 LANG=C.UTF-8 LC_ALL= LANGUAGE=
unset FORTAKLYA_RECORDS_HOST DBUS_SESSION_BUS_ADDRESS || true
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$scratch/display")"

"$command" >"$scratch/game.log" 2>&1 &
game_pid=$!
pids+=("$game_pid")
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$game_pid" --name '^Фортакля$' | head -1) ||
  fail "the start window did not show; the game said: $(cat "$scratch/game.log")"

# The records server the game started: the packaged one, at the address its keeper wrote
# in the home's data folder (never the default port), answering with its mark.
server_pid=
own_host=
for _ in $(seq 100); do
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$r/usr/bin/fortaklya-records" ] && server_pid=$(basename "$(dirname "$exe")")
  done
  own_host=$(cat "$XDG_DATA_HOME/fortaklya/records-server.address" 2>/dev/null || true)
  [ -n "$server_pid" ] && [ -n "$own_host" ] && curl -s -o /dev/null --max-time 2 "http://$own_host$records_path" && break
  sleep 0.1
done
[ -n "$server_pid" ] || fail "the game started no records server from the package; it said: $(cat "$scratch/game.log")"
[ -n "$own_host" ] || fail "the keeper wrote no address"
headers=$(curl -sS -D - -o "$scratch/records.dat" --max-time 5 "http://$own_host$records_path")
grep -qi '^X-Fortaklya-Records: 1' <<<"$headers" || fail "the records server did not answer: $headers"
[ -f "$XDG_DATA_HOME/fortaklya/records.sqlite3" ] || fail "the server keeps no database in the player's data folder"

# The start picture shows: without it the window is a dark green gradient; the logo leaves
# the left edge free, where the picture is light with red cards.
sleep 1
import -window root "$artifacts/installed-start-window.png"
eval "$(xdotool getwindowgeometry --shell "$window")"
red=$(convert "$artifacts/installed-start-window.png" -crop "40x${HEIGHT}+${X}+${Y}" -format '%[fx:mean.r]' info:)
awk -v red="$red" 'BEGIN { exit !(red > 0.25) }' || fail "no start picture (red $red at the window's left edge)"

kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
for module in sound network; do
  ! grep -q "the $module module could not be loaded" "$scratch/game.log" || fail "the $module module did not load"
done
# The keeper stops the server once the last game has gone.
for _ in $(seq 150); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$server_pid" 2>/dev/null || fail "the records server outlived the game"
say "ok: the packaged game started with its pictures and modules and its own records server"
