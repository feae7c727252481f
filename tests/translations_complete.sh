#!/usr/bin/env bash
# The English catalogue holds every text the sources mark, each one translated: the
# catalogue is refreshed from src/ into a scratch copy, and lrelease must find nothing
# unfinished or untranslated there.
set -euo pipefail
root=$1 lupdate=$2 lrelease=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/translations/fortaklya_en.ts" "$scratch/fortaklya_en.ts"
"$lupdate" -silent -no-obsolete -locations none "$root/src" -ts "$scratch/fortaklya_en.ts"
report=$("$lrelease" "$scratch/fortaklya_en.ts" -qm "$scratch/fortaklya_en.qm" 2>&1)
echo "$report"
if ! grep -q ' 0 unfinished' <<<"$report" || grep -qi 'untranslated' <<<"$report"; then
  echo "translations/fortaklya_en.ts is not complete: run scripts/update-translations.sh and translate the new texts" >&2
  diff <(grep -v '^\s*$' "$root/translations/fortaklya_en.ts") <(grep -v '^\s*$' "$scratch/fortaklya_en.ts") >&2 || true
  exit 1
fi
