#!/usr/bin/env bash
# Cross-builds the core library and its test suite for 64-bit Windows with
# MinGW-w64 and runs the suite under Wine.
#   scripts/windows.sh               build in build-windows/ and run the tests
#   WINDOWS_BUILD=dir scripts/windows.sh   another build folder
# Once per machine it builds GoogleTest and makes a Wine prefix, both cached in
# ~/.cache/suiteov-windows (SUITEOV_WINDOWS_CACHE moves it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cache=${SUITEOV_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/suiteov-windows}
build=${WINDOWS_BUILD:-build-windows}
toolchain=$root/cmake/mingw-w64.cmake
jobs=$(nproc)
mkdir -p "$cache"

for tool in x86_64-w64-mingw32-g++-posix cmake wine; do
  command -v "$tool" >/dev/null || { echo "windows: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

# Header-only libraries from Debian's headers. /usr/include itself cannot be on a
# MinGW include path (its C library headers would shadow MinGW's), so the few
# folders needed are linked into one folder of their own.
headers=$cache/include
mkdir -p "$headers"
for name in toml++ nlohmann gtest gmock; do
  ln -sfn "/usr/include/$name" "$headers/$name"
done

# GoogleTest from Debian's sources, built with the same compiler.
gtest=$cache/googletest
if [[ ! -f $gtest/lib/cmake/GTest/GTestConfig.cmake ]]; then
  echo "windows: building GoogleTest"
  cmake -S /usr/src/googletest -B "$cache/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >/dev/null
  flock /tmp/suiteov-build.lock cmake --build "$cache/googletest-build" -j"$jobs" >/dev/null
  cmake --install "$cache/googletest-build" >/dev/null
fi

# Wine: quiet, one prefix for every run, and one server kept alive for the whole
# run (each new server would start Wine's services again, ~3 s per test). The
# build already needs it: the tests are listed by running the test program.
export WINEDEBUG=-all
export WINEPREFIX=$cache/wine
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
if [[ ! -d $WINEPREFIX/drive_c ]]; then
  echo "windows: creating the Wine prefix"
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi
wineserver -p 2>/dev/null || true  # already running: keep that one
trap 'wineserver -k || true' EXIT
# The first program starts Wine's background services, which keep its output
# streams open: started here, they hold /dev/null instead of a test's pipe.
wine cmd /c exit </dev/null >/dev/null 2>&1

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSUITEOV_HEADERS="$headers" \
  -DGTest_DIR="$gtest/lib/cmake/GTest" -DSUITEOV_GUI=OFF -DCMAKE_CROSSCOMPILING_EMULATOR=wine
flock /tmp/suiteov-build.lock cmake --build "$build" -j"$jobs" --target suiteov_tests

# ctest starts each test as "wine suiteov_tests.exe --gtest_filter=...".
ctest --test-dir "$build" --output-on-failure -j"$jobs"
