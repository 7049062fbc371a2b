#!/usr/bin/env bash
# Builds the Debian package of the launcher in build-package/ and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
# CPack computes Depends with dpkg-shlibdeps (dpkg-dev) and finds the binaries with file.
scripts/setup.sh package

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
