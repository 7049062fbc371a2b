#!/usr/bin/env bash
# Cross-builds the launcher and its test suites for 64-bit Windows with MinGW-w64,
# runs the core and the headless view suites under Wine, has suiteov.exe draw its
# window under Xvfb, drives it as a window with a real pointer, and wraps it into a zip.
#   scripts/windows.sh               build in build-windows/
#   WINDOWS_BUILD=dir scripts/windows.sh   another build folder
# Once per machine it builds GoogleTest, SDL2, FreeType and libsodium and makes a Wine
# prefix, all cached in ~/.cache/suiteov-windows (SUITEOV_WINDOWS_CACHE moves it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cache=${SUITEOV_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/suiteov-windows}
build=${WINDOWS_BUILD:-build-windows}
toolchain=$root/cmake/mingw-w64.cmake
jobs=$(nproc)
mkdir -p "$cache"

scripts/setup.sh windows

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

# SDL2, FreeType and Dear ImGui for the launcher, from Debian's source packages.
# apt-get source needs deb-src entries: derived from the machine's own apt sources.
sources=$cache/src
toolkit=$cache/toolkit
# The window, events, timers and OpenGL are all the launcher uses of SDL.
sdl_options=(-DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF
             -DSDL_POWER=OFF -DSDL_RENDER=OFF)
stamp="sdl2 freetype imgui ${sdl_options[*]}"
if [[ ! -f $toolkit/done || $(cat "$toolkit/done") != "$stamp" ]]; then
  rm -rf "$toolkit"
  mkdir -p "$sources"
  if ! (cd "$sources" && ls -d libsdl2-*/ imgui-*/ freetype-*/ >/dev/null 2>&1); then
    scripts/setup.sh sources
    (cd "$sources" && apt-get source -qq libsdl2 imgui freetype >/dev/null)
  fi
  source_of() { ls -d "$sources/$1"-*/ | head -n1; }
  echo "windows: building SDL2 and FreeType"
  cmake -S "$(source_of libsdl2)" -B "$cache/sdl2-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$toolkit" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF "${sdl_options[@]}" >/dev/null
  flock /tmp/suiteov-build.lock cmake --build "$cache/sdl2-build" -j"$jobs" >/dev/null
  cmake --install "$cache/sdl2-build" >/dev/null
  # Only the TrueType and OpenType reader: no compressed or colour-bitmap fonts.
  cmake -S "$(source_of freetype)" -B "$cache/freetype-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$toolkit" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON >/dev/null
  flock /tmp/suiteov-build.lock cmake --build "$cache/freetype-build" -j"$jobs" >/dev/null
  cmake --install "$cache/freetype-build" >/dev/null
  rm -rf "$cache/sdl2-build" "$cache/freetype-build"
  ln -sfn "$(source_of imgui)" "$toolkit/imgui"
  echo "$stamp" >"$toolkit/done"
fi
ln -sfn /usr/include/stb "$headers/stb"

# libsodium for the catalog feed's signatures, from Debian's source package, static.
sodium=$cache/sodium
sodium_stamp="libsodium static"
if [[ ! -f $sodium/done || $(cat "$sodium/done") != "$sodium_stamp" ]]; then
  rm -rf "$sodium"
  mkdir -p "$sources"
  if ! (cd "$sources" && ls -d libsodium-*/ >/dev/null 2>&1); then
    scripts/setup.sh sources
    (cd "$sources" && apt-get source -qq libsodium >/dev/null)
  fi
  echo "windows: building libsodium"
  build_dir=$cache/sodium-build
  rm -rf "$build_dir"
  cp -a "$(ls -d "$sources"/libsodium-*/ | head -n1)" "$build_dir"
  # Debian's source carries no generated configure script.
  (cd "$build_dir" && autoreconf -fi >/dev/null 2>&1 && ./configure -q --host=x86_64-w64-mingw32 --prefix="$sodium" --disable-shared \
     --enable-static --disable-dependency-tracking >/dev/null &&
   flock /tmp/suiteov-build.lock make -s -j"$jobs" >/dev/null 2>&1 && make -s install >/dev/null)
  rm -rf "$build_dir"
  echo "$sodium_stamp" >"$sodium/done"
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
  -DGTest_DIR="$gtest/lib/cmake/GTest" -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tests/win32/wine_run.sh" \
  -DSDL2_DIR="$toolkit/lib/cmake/SDL2" -Dfreetype_DIR="$toolkit/lib/cmake/freetype" \
  -DSUITEOV_IMGUI_SOURCE="$toolkit/imgui" -DSUITEOV_SODIUM="$sodium" -DSUITEOV_GUI=ON \
  -DSUITEOV_WERROR="${SUITEOV_WERROR:-OFF}"
flock /tmp/suiteov-build.lock cmake --build "$build" -j"$jobs" --target suiteov_tests suiteov_gui_tests suiteov

# ctest lists and starts each test through wine_run.sh: "wine suiteov_tests.exe --gtest_filter=...".
ctest --test-dir "$build" --output-on-failure -j"$jobs"

# Wine's desktop takes its screen from the display of the server's first program; the
# server of the suites above has none (a 1024 x 768 stand-in). Each window below gets a
# server of its own, started under its virtual X server.
fresh_wine_server() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }

# The launcher itself draws its window under a virtual X server and saves the picture.
fresh_wine_server
shot=$build/screenshot.png
rm -f "$shot"
timeout 300 xvfb-run -a -s "-screen 0 1920x1080x24" wine "$build/suiteov.exe" --screenshot "$shot" \
  </dev/null >/dev/null 2>&1 || { echo "windows: suiteov.exe --screenshot failed" >&2; exit 1; }
# Width and height: big-endian words at bytes 16 and 20 of a PNG file.
read -r width height < <(od -An -tu1 -j16 -N8 "$shot" 2>/dev/null |
  awk '{print $3 * 256 + $4, $7 * 256 + $8}' || true)
if [[ ${width:-0} -lt 400 || ${height:-0} -lt 300 ]]; then
  echo "windows: suiteov.exe wrote no usable picture ($shot)" >&2
  exit 1
fi
echo "windows: suiteov.exe drew a ${width}x${height} picture ($shot)"

# suiteov.exe as a window under a window manager, driven by a real pointer: resizing,
# maximizing, the title bar's double click, a second start, and opening an app
# unpacked under a folder with accents and a space.
fresh_wine_server
timeout 600 xvfb-run -a -s "-screen 0 1600x900x24" tests/win32/window_session.sh "$build/suiteov.exe" \
  "$build/tests/test_child.exe" "$build/window-session" </dev/null

# The zip for Windows users: suiteov.exe and its README.
(cd "$build" && cpack -G ZIP >/dev/null)
echo "windows: $(ls "$build"/suite-ov-*-windows-x64.zip)"
