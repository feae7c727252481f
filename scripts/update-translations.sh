#!/usr/bin/env bash
# Refreshes translations/fortaklya_en.ts from the texts in src/: new texts come in marked
# unfinished (the build's translation check then fails until they are translated, e.g. in
# Qt Linguist: linguist translations/fortaklya_en.ts), texts gone from the code are dropped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
"$lupdate" -no-obsolete -locations none -source-language ru_RU -target-language en \
  "$root/src" -ts "$root/translations/fortaklya_en.ts"
