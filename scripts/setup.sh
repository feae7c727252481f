#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing the game need.
# Idempotent and non-interactive; uses sudo only when not already root.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-l10n-tools libgl-dev
  libmp3lame-dev libmpg123-dev libsqlite3-dev libmicrohttpd-dev libpq-dev libxcb1-dev
  prometheus-cpp-dev
  # run: Qt platform plugins, MP3 decoding (libmpg123, played through Qt's PulseAudio sink), fonts; Qt's own Russian texts
  libqt6multimedia6 libmpg123-0 qt6-qpa-plugins qt6-translations-l10n
  fonts-comfortaa fonts-comic-neue fonts-liberation fonts-dejavu-core
  # tests, screenshots, benchmarks, desktop integration checks
  xvfb xauth xdotool x11-utils imagemagick dbus clang-format-14
  pulseaudio pulseaudio-utils sox lame sqlite3 curl
  wrk nginx-light appstream desktop-file-utils
  # the records server on PostgreSQL: a throwaway cluster for its tests and benchmark
  postgresql
  # its metrics read by Prometheus's own parser
  python3-prometheus-client
  # the records page checked in a real browser (headless)
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
