#!/usr/bin/env bash
# Builds the Debian packages of the game and its records server from a copy of the source
# tree in build/deb/src (the tree itself stays clean), checks them with lintian and leaves
# fortaklya_<version>_<arch>.deb and fortaklya-records_<version>_<arch>.deb in build/deb/
# (or in $FORTAKLYA_DEB_DIR).
# Installs the packaging tools and the build dependencies it misses (sudo when not root).
# The tests do not run here: scripts/test.sh runs them on the source tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="${FORTAKLYA_DEB_DIR:-$root/build/deb}"

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
apt_updated=
apt_install() {
  if [ -z "$apt_updated" ]; then "${SUDO[@]}" apt-get update -q; apt_updated=1; fi
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "$@"
}

tools=(dpkg-dev debhelper lintian)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "package: installing ${missing[*]}" >&2
  apt_install "${missing[@]}"
fi

version=$(sed -n 's/^project(fortaklya VERSION \([^ )]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
src="$out/src/fortaklya-$version"
# Only what an earlier run left: the folder may be one the caller named.
rm -rf "$out/src"
rm -f "$out"/fortaklya*.deb "$out"/fortaklya_*.changes "$out"/fortaklya_*.buildinfo
mkdir -p "$src"

# The tree as git sees it (tracked and new files, nothing ignored), or without git the
# folder minus its builds.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard --deduplicate |
    (cd "$root" && while IFS= read -r -d '' f; do if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi; done) |
    tar -C "$root" --null -T - -cf - | tar -C "$src" -xf -
else
  tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$src" -xf -
fi

# The package's version is the project's: a version the changelog does not name yet gets
# an entry of its own in the copy, dated as the changelog's last one, since that date
# becomes every file's time in the packages (SOURCE_DATE_EPOCH).
changelog_version=$(cd "$src" && dpkg-parsechangelog -S Version)
if [ "$changelog_version" != "$version" ]; then
  maintainer=$(sed -n 's/^Maintainer: //p' "$src/debian/control")
  { printf 'fortaklya (%s) unstable; urgency=medium\n\n  * Version %s.\n\n -- %s  %s\n\n' \
      "$version" "$version" "$maintainer" "$(cd "$src" && dpkg-parsechangelog -S Date)"
    cat "$src/debian/changelog"; } > "$src/debian/changelog.new"
  mv "$src/debian/changelog.new" "$src/debian/changelog"
fi

if ! (cd "$src" && dpkg-checkbuilddeps) 2>/dev/null; then
  echo "package: installing the build dependencies" >&2
  if [ -z "$apt_updated" ]; then "${SUDO[@]}" apt-get update -q; apt_updated=1; fi
  "${SUDO[@]}" apt-get build-dep -y -q --no-install-recommends "$src"
fi

jobs=${FORTAKLYA_PACKAGE_JOBS:-$(nproc)}
started=$(date +%s)
(cd "$src" && DEB_BUILD_OPTIONS="nocheck noddebs parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -b -us -uc)
echo "package: built in $(( $(date +%s) - started )) s" >&2

mv "$out/src"/*.deb "$out/src"/*.changes "$out/src"/*.buildinfo "$out/"
# Every error and warning fails; the overrides in debian/ say why each one is accepted.
lintian --fail-on error,warning --info "$out"/*.deb
ls -1 "$out"/*.deb
