#!/usr/bin/env bash
# Builds the Debian package of the launcher in build-package/ and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# CPack computes Depends with dpkg-shlibdeps (dpkg-dev) and finds the binaries with file.
missing=()
for p in dpkg-dev file; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "package: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Debian's hardening flags (stack protector, fortify, relro, bind now); no debug info, since
# the package ships stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
export CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
export CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DSUITEOV_TESTS=OFF -DSUITEOV_BENCH=OFF >/dev/null
cmake --build build-package -j"$(nproc)" --target suiteov
# cpack reports "CPack: - package: <path> generated."
deb=$(cd build-package && cpack -G DEB | sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p')
[[ -n $deb && -f $deb ]] || { echo "package: cpack wrote no .deb" >&2; exit 1; }
echo "$deb"
