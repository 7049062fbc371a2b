#!/bin/sh
# Drives the real launcher with the keyboard alone, as a person who uses no pointer
# does, under a window manager. Run inside xvfb-run:
#   keyboard_session.sh LAUNCHER OUT
# The catalog holds one app, not installed. The session installs it (Down, Space),
# opens it (Space), and uninstalls it through its menu (Shift+F10, Up to the last
# item, Enter; in the dialog Tab to "Uninstall", Enter). It writes OUT/steps, a line
# per step done, and OUT/ring.xwd, the window with the ring on the app's card.
set -eu
launcher=$1
out=$2
installed=$LOCALAPPDATA/SuiteOV/installed.json

settle=2
. "$(dirname "$0")/start_launcher.sh"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5

# A key as a person presses it: down for 120 ms, then a pause.
key() {
  xdotool keydown "$1"
  sleep 0.12
  xdotool keyup "$1"
  sleep 0.4
}
# Waits up to 60 s for a shell condition.
until_true() {
  for _ in $(seq 1 600); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  echo "gave up waiting for: $1" >&2
  return 1
}

# The window's picture, to see a key's effect arrive on a slow machine.
snap() { xwd -silent -id "$window" | md5sum; }
# Presses a key, then waits until the picture has changed and holds still.
key_and_settle() {
  before=$(snap)
  key "$1"
  until_true '[ "$(snap)" != "$before" ]'
  last=
  for _ in $(seq 1 40); do
    now=$(snap)
    [ "$now" = "$last" ] && break
    last=$now
    sleep 0.5
  done
}

key_and_settle Down
xwd -silent -id "$window" >"$out/ring.xwd"
key space
until_true 'grep -q "\"kite\"" "$installed" 2>/dev/null'
echo installed >>"$out/steps"
sleep 1
key space
until_true '[ -f "$APPDATA/kite-opened" ]'
echo opened >>"$out/steps"
sleep 1
key_and_settle shift+F10   # the menu
key Up                     # round to its last item, "Uninstall…"
key_and_settle Return      # the dialog, its ring on "Cancel"
key Tab
key Return
until_true '! grep -q "\"kite\"" "$installed"'
echo uninstalled >>"$out/steps"
