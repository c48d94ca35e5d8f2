#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, skipping what is there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils
  libsdl2-dev libgtk-3-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libpng-dev libcli11-dev
  nettle-dev
  libgtest-dev libbenchmark-dev libasan8 libubsan1
  xvfb xdotool x11-utils imagemagick
  pulseaudio pulseaudio-utils sox ffmpeg
  g++-mingw-w64-x86-64 wine wine64
)
if [ -n "${OMBREVALISSE_EXTRA_PACKAGES:-}" ]; then
  # shellcheck disable=SC2206
  packages+=(${OMBREVALISSE_EXTRA_PACKAGES})
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Installing packages needs root or sudo." >&2; exit 1; }
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
