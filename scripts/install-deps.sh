#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test Morvik. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  qt6-multimedia-dev qt6-speech-dev qt6-speech-flite-plugin
  qt6-positioning-dev qt6-webengine-dev
  qtkeychain-qt6-dev nlohmann-json3-dev libsimdjson-dev libmd4c-dev libarchive-dev libsodium-dev
  libmimalloc-dev
  libpocketsphinx-dev pocketsphinx-en-us
  fonts-material-design-icons-iconfont fonts-inter
  fonts-lohit-deva fonts-noto-color-emoji fonts-noto-cjk
  libgl-dev libxkbcommon-dev qt6-qpa-plugins qt6-image-formats-plugins
  xvfb xauth x11-utils xdotool imagemagick libxcb1-dev libxcb-damage0-dev
  dbus dbus-x11 gnome-keyring libsecret-tools
  espeak-ng sox
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
