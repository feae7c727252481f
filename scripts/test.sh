#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. The tests start
# their own X server, records server and sound server; nothing else is assumed.
# Then builds the Debian packages (scripts/package.sh) and runs the game installed from them.
# Then builds the unit and integration tests once more with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them (the end-to-end tests run in the first build only).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${FORTAKLYA_BUILD_DIR:-$root/build}"
sanitize_build="${FORTAKLYA_SANITIZE_BUILD_DIR:-$root/build-sanitize}"

"$root/scripts/setup.sh"
# Setup has installed every font, program and the sound server the tests use: a test
# that misses one fails instead of skipping.
export FORTAKLYA_REQUIRE_TOOLS=1
# The layout of every C++ file is .clang-format's; a difference fails the run before building.
"$root/scripts/check-format.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFORTAKLYA_BUILD_TESTS=ON -DFORTAKLYA_BUILD_SERVER=ON -DFORTAKLYA_WERROR=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure "$@"

# The Debian packages, built from a copy of the tree and passed by lintian, and the game run
# from them as they install it (77: the records address was taken and no namespace could be had);
# then the records server's package installed, upgraded, removed and purged by dpkg in a
# scratch root (77: neither root nor user namespaces).
"$root/scripts/package.sh"
"$root/tests/package/test_installed.sh" || [ $? -eq 77 ]
"$root/tests/package/test_lifecycle.sh" || [ $? -eq 77 ]

cmake -S "$root" -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFORTAKLYA_BUILD_TESTS=ON -DFORTAKLYA_BUILD_SERVER=ON -DFORTAKLYA_BUILD_E2E_TESTS=OFF \
  -DFORTAKLYA_SANITIZE=ON >/dev/null
cmake --build "$sanitize_build"
ctest --test-dir "$sanitize_build" --output-on-failure "$@"
