#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the launcher need.
# Only missing packages are installed; safe to run again.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  # core libraries
  libtomlplusplus-dev nlohmann-json3-dev libicu-dev libssl-dev
  # window and drawing
  libimgui-dev libsdl2-dev libstb-dev libfontconfig-dev libgl-dev
  fonts-dejavu-core fonts-inter
  # tests
  libgtest-dev libbenchmark-dev libcpp-httplib-dev curl libarchive-tools
  xvfb xauth libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
