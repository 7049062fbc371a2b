#!/bin/sh
# Drives the real launcher with a real pointer, as a person does, under a window
# manager. Run inside xvfb-run:
#   pointer_session.sh LAUNCHER OUT
# Writes OUT/launched.json (settings.json after a held press on the large card's
# "Open"), OUT/before.xwd and OUT/dialog.xwd (the window before the uninstall
# dialog is asked for, and 3 s after, the pointer at rest all along; the launcher
# used to sleep until the pointer moved), and OUT/geometry
# (the window's "x y width height" at the start, after a double click on the title
# bar, after a second one, after a short tap there with the pointer moving on,
# and after a drag by 100, 60), with OUT/states, the window manager's states of the
# window at each of those (to tell a click the launcher missed from a request the
# manager did not carry out).
set -eu
launcher=$1
out=$2

settle=2
. "$(dirname "$0")/start_launcher.sh"

# A click held for 150 ms at a point of the window, the pointer resting first.
press() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}

now() {
  xdotool getwindowgeometry --shell "$window" >"$out/shell"
  . "$out/shell"
  echo "$X $Y $WIDTH $HEIGHT"
}
# Records the geometry once it has changed from the last one recorded (a loaded
# machine may take a while), or after 15 s.
geometry_changed() {
  last=$(tail -n 1 "$out/geometry")
  for _ in $(seq 1 150); do
    [ "$(now)" != "$last" ] && break
    sleep 0.1
  done
  # then until it holds still
  previous=
  for _ in $(seq 1 50); do
    current=$(now)
    [ "$current" = "$previous" ] && break
    previous=$current
    sleep 0.3
  done
  record
}
# The geometry, and the states the window manager keeps for the window.
record() {
  now >>"$out/geometry"
  xprop -id "$window" _NET_WM_STATE >>"$out/states" 2>&1 || true
}

# The title bar: a double click maximizes, a second one restores; a tap leaves
# the window where it is; a drag moves it with the pointer.
record
xdotool mousemove --window "$window" 300 20
sleep 0.3
xdotool click --repeat 2 --delay 120 1
geometry_changed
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
geometry_changed
xdotool mousemove --window "$window" 300 20
sleep 0.3
xdotool click 1
sleep 0.1
xdotool mousemove_relative 200 150
sleep 2
record
xdotool mousemove --window "$window" 300 20
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove_relative 10 6
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
geometry_changed
xdotool mousemove_relative -- -100 -60
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove_relative -- -10 -6
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 1

settings=${APPDATA}/SuiteOV/settings.json
press 164 567        # the large card's "Open"
for _ in $(seq 1 150); do  # saved at the end of the frame; a loaded machine may lag
  grep -q '"heron"' "$settings" 2>/dev/null && break
  sleep 0.1
done
cp "$settings" "$out/launched.json"

press 716 567        # its "more" button; the menu opens above it
sleep 2
xwd -silent -id "$window" >"$out/before.xwd"
press 730 529        # "Uninstall…", the menu's last item
sleep 3
xwd -silent -id "$window" >"$out/dialog.xwd"
