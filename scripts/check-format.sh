#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as .clang-format says (clang-format 14, as
# in Debian 12). Prints each difference and fails when there is one; changes nothing.
# To lay a file out: clang-format-14 -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$clang_format" ]; then
  echo "check-format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 "$clang_format" --dry-run -Werror
