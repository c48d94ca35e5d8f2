#!/usr/bin/env bash
# Installs what the project needs on Debian 12, skipping what is there. The groups to install
# are given as arguments (all of them without any):
#   run      building and running the Linux production and its headless tool (with the
#            libraries its video command encodes with)
#   test     the test suite and the benchmarks (GoogleTest, virtual displays (Xvfb, and Xorg with
#            its dummy driver for display mode changes), a sound server)
#   windows  the Windows cross build and running it here (mingw-w64, Wine)
#   web      the web page build (emscripten) and its runs in a headless browser (Chromium)
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils
  libsdl2-dev libgtk-3-dev libpulse-dev libasound2-dev libx11-dev libxrandr-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libpng-dev libcli11-dev
  nettle-dev
)
test_packages=(
  libgtest-dev libbenchmark-dev libasan8 libubsan1 glslang-tools
  xvfb xdotool x11-utils imagemagick
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  pulseaudio pulseaudio-utils sox ffmpeg
)
web_packages=(
  emscripten chromium python3
)
windows_packages=(
  build-essential cmake
  g++-mingw-w64-x86-64 wine wine64
)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(run test windows web)
packages=()
for group in "${groups[@]}"; do
  case "$group" in
    run) packages+=("${run_packages[@]}") ;;
    test) packages+=("${test_packages[@]}") ;;
    windows) packages+=("${windows_packages[@]}") ;;
    web) packages+=("${web_packages[@]}") ;;
    *) echo "setup-debian.sh: unknown group $group (run, test, windows or web)" >&2; exit 2 ;;
  esac
done
if [ -n "${OMBREVALISSE_EXTRA_PACKAGES:-}" ]; then
  # shellcheck disable=SC2206
  packages+=(${OMBREVALISSE_EXTRA_PACKAGES})
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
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
