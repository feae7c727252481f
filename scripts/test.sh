#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. The tests start
# their own X server, records server and sound server; nothing else is assumed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${FORTAKLYA_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
# Setup has installed every font, program and the sound server the tests use: a test
# that misses one fails instead of skipping.
export FORTAKLYA_REQUIRE_TOOLS=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFORTAKLYA_BUILD_TESTS=ON -DFORTAKLYA_BUILD_SERVER=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure "$@"
