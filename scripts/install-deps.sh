#!/usr/bin/env bash
# Installs every Debian package kanrenzu needs to build, test and run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libicu-dev libsndfile1-dev libasound2-dev libsodium-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libnss-wrapper
  fonts-ipafont-gothic xvfb xauth xdotool imagemagick poppler-utils
  alsa-utils
)
# The fuzz targets (scripts/fuzz.sh) need clang and its libFuzzer runtime.
if [[ ${KZ_FUZZ:-0} == 1 ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
