#!/bin/sh
# Drives the real launcher with a real pointer, as a person does, under a window
# manager. Run inside xvfb-run:
#   pointer_session.sh LAUNCHER OUT
# Writes OUT/launched.json (settings.json after a held press on the large card's
# "Open"), OUT/before.xwd and OUT/dialog.xwd (the window before the uninstall
# dialog is asked for, and 0.5 s after, the pointer at rest).
set -eu
launcher=$1
out=$2

openbox >/dev/null 2>&1 &
wm=$!
"$launcher" >"$out/launcher.log" 2>&1 &
app=$!
trap 'kill $app $wm 2>/dev/null || true' EXIT

window=
for _ in $(seq 1 300); do
  window=$(xdotool search --pid "$app" 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no launcher window" >&2; exit 1; }
sleep 3  # the first frames and the window manager's placement

# A click held for 150 ms at a point of the window, the pointer resting first.
press() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}

settings=${APPDATA}/SuiteOV/settings.json
press 164 567        # the large card's "Open"
sleep 1.5
cp "$settings" "$out/launched.json"

press 716 567        # its "more" button; the menu opens above it
sleep 1
xwd -silent -id "$window" >"$out/before.xwd"
press 730 529        # "Uninstall…", the menu's last item
sleep 0.5
xwd -silent -id "$window" >"$out/dialog.xwd"
