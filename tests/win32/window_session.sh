#!/bin/sh
# suiteov.exe as a Windows user meets it, under Wine with a window manager, driven
# by a real pointer with held clicks. Run inside xvfb-run, with WINEPREFIX set:
#   window_session.sh SUITEOV_EXE TEST_CHILD_EXE OUT
# Checks, failing with a message on the first that does not hold:
#   - resizing from the right edge makes the window narrower, and it draws at its new size;
#   - the maximize button fills the screen, and the same button restores it;
#   - a double click on the title bar maximizes, a second one restores;
#   - a second start brings a minimized launcher back and leaves with success;
#   - "Open" starts a portable app unpacked under "José Núñez", with its launch options.
set -eu
exe=$1
child=$2
out=$3
mkdir -p "$out"

# What the test is doing, told when a command stops it without a message of its own.
step="setting up"
failed=
fail() {
  failed=yes
  echo "window test: $*"
  exit 1
}

# The user's folders as Wine gives them to the launcher.
windows_var() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
roaming=$(winepath -u "$(windows_var APPDATA)")/SuiteOV
local=$(winepath -u "$(windows_var LOCALAPPDATA)")/SuiteOV
public=$(winepath -u 'C:\users\Public')
rm -rf "$roaming" "$local" "$public/José Núñez" "$public/suiteov-opened.txt"
mkdir -p "$roaming" "$local" "$public/José Núñez/Portable App"
cp "$child" "$public/José Núñez/Portable App/portable.exe"
cat >"$roaming/catalog.toml" <<'EOF'
[[apps]]
id = "portable"
name = "Portable Núñez"
tagline = "Unpacked in a folder with accents and a space"
color = [40, 120, 200]
releases = [{ version = "1.0.0", date = "2026-12-01" }]
EOF
cat >"$local/installed.json" <<'EOF'
{"apps": {"portable": {"version": "1.0.0", "installed_at": 1797000000,
  "path": "C:\\users\\Public\\José Núñez\\Portable App", "kind": "zip", "package": "", "demo": false}}}
EOF
cat >"$roaming/settings.json" <<'EOF'
{"launch_flags": {"portable": "args C:/users/Public/suiteov-opened.txt Núñez"}}
EOF

. "$(dirname "$0")/../gui/window_manager.sh"
wine "$exe" >"$out/launcher.log" 2>&1 &
app=$!
trap 'rc=$?; kill $app $wm 2>/dev/null || true; [ $rc = 0 ] || [ -n "$failed" ] || echo "window test: failed ($rc) while $step"' EXIT

# The launcher's window while it is shown; nothing while minimized.
shown_window() { xdotool search --onlyvisible --name '^Suite OV$' 2>/dev/null | head -n 1; }
# Waits up to $1 tenths of a second until the window is shown ("yes") or not ("no").
wait_shown() {
  for _ in $(seq 1 "$1"); do
    if [ -n "$(shown_window)" ]; then [ "$2" = yes ] && return 0; else [ "$2" = no ] && return 0; fi
    sleep 0.1
  done
  return 1
}

step="waiting for the window"
wait_shown 600 yes || fail "suiteov.exe showed no window"
window=$(shown_window)
sleep 3  # its first frames and the window manager's placement

now() {
  xdotool getwindowgeometry --shell "$window" >"$out/shell"
  . "$out/shell"
  echo "$X $Y $WIDTH $HEIGHT"
}
# Waits for the geometry to change from $1 (or 30 s), then for it to hold still.
settle() {
  for _ in $(seq 1 300); do
    [ "$(now)" != "$1" ] && break
    sleep 0.1
  done
  previous=
  for _ in $(seq 1 50); do
    current=$(now)
    [ "$current" = "$previous" ] && break
    previous=$current
    sleep 0.3
  done
  sleep 1  # a frame at the new size
  now
}
width_of() { echo "$1" | cut -d' ' -f3; }
height_of() { echo "$1" | cut -d' ' -f4; }
# A click held for 150 ms at a point of the window, the pointer resting first.
press() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
# A picture of the window into $out/$1.xwd. xwd walks every window on the screen and
# stops on one that vanished meanwhile (the opened app's own, say): a few tries.
picture() {
  for _ in 1 2 3 4 5; do
    xwd -silent -id "$window" >"$out/$1.xwd" 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}
# The window has drawn at its size: the pixel 30 px inside its right edge, halfway
# down, is the launcher's light backdrop, not an unpainted black.
drawn_whole() {
  picture "$1" || fail "no picture could be taken of the window"
  python3 - "$out/$1.xwd" $(($(width_of "$2") - 30)) $(($(height_of "$2") / 2)) <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
f = struct.unpack(">25I", data[:100])
header, bpp, line, colours = f[0], f[11] // 8, f[12], f[19]
x, y = int(sys.argv[2]), int(sys.argv[3])
at = header + colours * 12 + y * line + x * bpp
b, g, r = data[at], data[at + 1], data[at + 2]
sys.exit(0 if r + g + b > 300 else 1)
PY
}

start=$(now)
echo "start $start" >"$out/geometry"

# Resize from the right edge, 120 pixels inwards, as a person drags it.
step="resizing from the right edge"
w0=$(width_of "$start")
h0=$(height_of "$start")
xdotool mousemove --window "$window" $((w0 - 2)) $((h0 / 2))
sleep 0.3
xdotool mousedown 1
sleep 0.3  # the system's sizing loop starts on the press
for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do
  xdotool mousemove_relative -- -10 0
  sleep 0.1
done
sleep 0.3
xdotool mouseup 1
resized=$(settle "$start")
echo "resized $resized" >>"$out/geometry"
shrunk=$((w0 - $(width_of "$resized")))
[ "$shrunk" -ge 100 ] && [ "$shrunk" -le 140 ] || fail "a drag of the right edge by 120 px changed the width by $shrunk px"
drawn_whole resized "$resized" || fail "the window did not draw at its new size"

# The maximize button fills the screen; pressed again it restores.
step="maximizing and restoring"
press $(($(width_of "$resized") - 69)) 23
maximized=$(settle "$resized")
echo "maximized $maximized" >>"$out/geometry"
[ "$(width_of "$maximized")" = 1600 ] || fail "maximized, the window is $maximized, not the screen's width"
drawn_whole maximized "$maximized" || fail "maximized, the window did not draw at its new size"
press $((1600 - 69)) 23
restored=$(settle "$maximized")
echo "restored $restored" >>"$out/geometry"
[ "$restored" = "$resized" ] || fail "restored to $restored instead of $resized"

# A double click on the title bar maximizes; a second one restores.
step="double-clicking the title bar"
xdotool mousemove --window "$window" 300 20
sleep 0.3
xdotool click --repeat 2 --delay 120 1
doubled=$(settle "$restored")
echo "double-clicked $doubled" >>"$out/geometry"
[ "$(width_of "$doubled")" = 1600 ] || fail "a double click on the title bar left the window at $doubled"
# The second as a person clicks: each press held for 110 ms.
xdotool mousemove --window "$window" 300 20
sleep 0.3
xdotool mousedown 1
sleep 0.11
xdotool mouseup 1
sleep 0.06
xdotool mousedown 1
sleep 0.11
xdotool mouseup 1
back=$(settle "$doubled")
echo "double-clicked again $back" >>"$out/geometry"
[ "$back" = "$resized" ] || fail "a second double click left the window at $back instead of $resized"

# Minimized, then started again: the second start hands over and leaves.
step="minimizing and starting again"
press $(($(width_of "$back") - 115)) 23
wait_shown 300 no || fail "the minimize button left the window shown"
rc=0
timeout 120 wine "$exe" >"$out/second.log" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the second start ended with $rc"
wait_shown 300 yes || fail "a second start did not bring the minimized window back"
sleep 2

# "Open" on the portable app's card starts its program under "José Núñez".
step="opening the portable app"
picture before-open || true
press "${OPEN_X:-164}" "${OPEN_Y:-567}"
for _ in $(seq 1 300); do
  [ -s "$public/suiteov-opened.txt" ] && break
  sleep 0.1
done
picture after-open || true  # with the toast that says why, on failure
[ -s "$public/suiteov-opened.txt" ] || fail "\"Open\" did not start the app unpacked under \"José Núñez\""
[ "$(tr -d '\000' <"$public/suiteov-opened.txt")" = "Núñez" ] ||
  fail "the app got the arguments \"$(tr '\000' ' ' <"$public/suiteov-opened.txt")\" instead of its launch options"
echo "window test: passed"
