#!/usr/bin/env bash
# Builds the Debian packages twice with scripts/package.sh and compares them byte for byte.
# The two builds differ in everything a build must not depend on: the folder (and its
# length), the time zone, the locale, the umask, the number of jobs and the time of day;
# neither uses the compiler cache. Then it draws the pictures once more with Qt's painting
# code held to what every x86-64 processor has (through gdb), and compares them with the
# package's: a picture that depends on the processor fails here, not on another machine.
# Differences are shown with diffoscope when it is installed. Takes two package builds
# (15 to 30 minutes on two cores) and leaves everything in build/reproducible/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work="${FORTAKLYA_REPRODUCIBLE_DIR:-$root/build/reproducible}"
started=$(date +%s)

if ! command -v gdb >/dev/null; then
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
  echo "check-reproducible: installing gdb" >&2
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -q --no-install-recommends gdb
fi

rm -rf "$work"
mkdir -p "$work"
# folder | time zone | locale | umask | jobs
build() {
  local dir=$1
  if ! (umask "$4"
        unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
        TZ=$2 LANG=$3 LC_ALL=$3 CCACHE_DISABLE=1 FORTAKLYA_PACKAGE_JOBS=$5 FORTAKLYA_DEB_DIR="$dir" \
          "$root/scripts/package.sh") >"$dir.log" 2>&1; then
    tail -30 "$dir.log" >&2
    echo "check-reproducible: the build in $dir failed (log: $dir.log)" >&2
    exit 1
  fi
}
echo "check-reproducible: first build" >&2
build "$work/first" UTC C.UTF-8 022 "$(nproc)"
echo "check-reproducible: second build" >&2
build "$work/second-build-in-a-longer-folder" XXX-11:30 C 077 1

same=1
for deb in "$work"/first/*.deb; do
  other="$work/second-build-in-a-longer-folder/$(basename "$deb")"
  if cmp -s "$deb" "$other"; then
    echo "check-reproducible: same bytes: $(basename "$deb") ($(sha256sum <"$deb" | cut -c1-16))"
  else
    same=
    echo "check-reproducible: DIFFERENT: $(basename "$deb")" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$deb" "$other" | head -200 >&2 || true
    fi
  fi
done

# The package's pictures against pictures drawn with Qt's SSE2-only code and libjpeg's
# plain C: Qt picks its painting code by the processor when QtGui loads, so gdb changes
# Qt's record of the processor's features right after Qt made it, before anything is drawn.
source_dir=$(ls -d "$work"/first/src/fortaklya-*)
obj=$(ls -d "$source_dir"/obj-*)
assetgen=$obj/tools/assetgen/assetgen
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
env XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
  FONTCONFIG_FILE="$source_dir/tools/assetgen/no-system-fonts.conf" \
  GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4,-AVX JSIMD_FORCENONE=1 \
  gdb -q -batch -ex 'set breakpoint pending on' -ex 'break qDetectCpuFeatures' -ex run -ex finish \
    -ex 'set var *(unsigned long long*)&qt_cpu_features = 0x8000000000000001ull' \
    -ex 'print/x *(unsigned long long*)&qt_cpu_features' -ex delete -ex continue \
    --args "$assetgen" pictures "$work/baseline/game" "$work/baseline/generated" >"$work/baseline.log" 2>&1
if ! grep -q "= 0x8000000000000001$" "$work/baseline.log" || [ -z "$(ls "$work/baseline/game/Textures/cards")" ]; then
  echo "check-reproducible: the drawing with Qt held to SSE2 failed: $(tail -20 "$work/baseline.log")" >&2
  exit 1
fi
for f in $(cd "$work/baseline" && find . -type f | sort); do
  built="$obj/${f#./}"
  if ! cmp -s "$work/baseline/$f" "$built"; then
    same=
    echo "check-reproducible: DIFFERENT on another processor: ${f#./}" >&2
  fi
done

echo "check-reproducible: took $(( $(date +%s) - started )) s" >&2
[ -n "$same" ] || { echo "check-reproducible: FAIL: the builds differ" >&2; exit 1; }
echo "check-reproducible: ok: both builds gave the same bytes, and the pictures do not depend on the processor"
