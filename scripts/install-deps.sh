#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Partivox needs.
# Quick and silent when everything is already there. `install-deps.sh fuzz` also installs
# what the fuzz targets (`make fuzz-presets`, `fuzz-globalsave`, `fuzz-remote`) need: clang and its
# libFuzzer runtime.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  juce-modules-source juce-tools
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
  libfreetype-dev libfontconfig1-dev libasound2-dev libcurl4-openssl-dev libpng-dev libjpeg-dev zlib1g-dev
  libjack-jackd2-dev jackd2
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-liberation2
  iproute2 util-linux
  groff img2pdf poppler-utils man-db
  libboost-dev libqrencode-dev
  chromium chromium-driver zbar-tools
  librsvg2-bin binutils dpkg-dev lintian desktop-file-utils appstream
  pipewire pipewire-bin pipewire-jack
)
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable real-time priority; answer no so the install never waits.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
