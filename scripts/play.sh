#!/usr/bin/env bash
# Installs what is missing, builds and plays. The game starts its own records server on
# loopback when nothing answers there (and shares it with other games); arguments go to
# the game (try --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fortaklya fortaklya-records fortaklya-records-keeper
exec "$build/game/fortaklya" "$@"
