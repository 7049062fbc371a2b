#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the launcher need.
# Only missing packages are installed; safe to run again.
#   scripts/setup.sh [group ...]   also the packages of the named groups:
#     format     clang-format 14, which the style is written for
#     fuzz       clang and its fuzzer runtime
#     package    what CPack needs for the .deb
#     windows    the MinGW-w64 cross compiler, Wine, and autotools for libsodium's source
#     sources    deb-src entries (derived from the machine's apt sources) for apt-get source
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  # core libraries
  libtomlplusplus-dev nlohmann-json3-dev libicu-dev libsodium-dev libsystemd-dev
  # window and drawing
  libimgui-dev libsdl2-dev libstb-dev libfontconfig-dev libgl-dev
  fonts-dejavu-core fonts-inter
  # tests
  libgtest-dev libbenchmark-dev libcpp-httplib-dev curl libarchive-tools openssl minisign
  xvfb xauth libgl1-mesa-dri openbox xdotool x11-apps x11-utils
  # a private session bus with stand-in desktop services; desktop-entry checks
  dbus-daemon python3-dbus python3-gi desktop-file-utils libglib2.0-bin
  # the accessibility bus and a screen reader's library, to read the window as Orca does
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)
sources=0
for group in "$@"; do
  case "$group" in
    format) packages+=(clang-format clang-format-14 git) ;;
    fuzz) packages+=(clang libclang-rt-dev) ;;
    package) packages+=(dpkg-dev file) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 autoconf automake libtool) ;;
    sources) packages+=(dpkg-dev); sources=1 ;;
    *) echo "setup: unknown group '$group'" >&2; exit 2 ;;
  esac
done

need_root() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: $1 (run as root)" >&2
    exit 1
  fi
}

updated=0
if ((sources)); then
  # One deb-src entry beside each deb entry of the machine's own sources, so that no
  # mirror is named here.
  list=/etc/apt/sources.list.d/suiteov-deb-src.sources
  if [[ ! -f $list ]] && ! grep -rqs '^deb-src\|^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    need_root "apt-get source needs deb-src entries"
    for f in /etc/apt/sources.list.d/*.sources; do
      if [[ -f $f && $f != "$list" ]]; then sed 's/^Types: deb$/Types: deb-src/' "$f"; echo; fi
    done >"$list"
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      if [[ -f $f ]]; then sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f"; fi
    done >"${list%.sources}.list"
    apt-get update -q
    updated=1
  fi
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  need_root "missing packages: ${missing[*]}"
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  ((updated)) || apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
