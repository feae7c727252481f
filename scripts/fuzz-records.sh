#!/usr/bin/env bash
# Fuzzes the records server's reading of a submission (query -> escapes -> windows-1251
# -> record line -> records file) with libFuzzer for a bounded time.
#   scripts/fuzz-records.sh [seconds]     (default 60)
# Needs clang and libclang-rt-14-dev. Crashes land in build-fuzz/crashes/.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

command -v clang++ >/dev/null || { echo "fuzz-records: clang++ is missing (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }

cmake -S "$root/server/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

# The seeds stay in the source tree; what the fuzzer learns goes to the build folder.
mkdir -p "$build/corpus" "$build/crashes"
cp -n "$root/server/fuzz/corpus/"* "$build/corpus/" 2>/dev/null || true

cd "$build"
exec ./fuzz_submission -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$build/crashes/" -print_final_stats=1 "$build/corpus"
