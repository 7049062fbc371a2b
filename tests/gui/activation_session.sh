#!/bin/sh
# A second start brings the first launcher's window back. Run inside xvfb-run, on
# a session bus of its own (dbus-run-session):
#   activation_session.sh LAUNCHER OUT
# Writes OUT/minimized ("hidden" once the window manager iconified the window),
# OUT/second.rc and OUT/second.err (the second start's exit status and standard
# error), and OUT/after ("shown" when the first window came back, else "hidden").
set -eu
launcher=$1
out=$2

settle=1
. "$(dirname "$0")/start_launcher.sh"

visible() { [ -n "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null)" ]; }

# Asked again while the window manager may not have taken the window yet.
# Each time every window shown now: a slow start may show more than one for a while.
state=shown
for _ in $(seq 1 15); do
  for shown in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    xdotool windowminimize "$shown" || true
  done
  for _ in $(seq 1 20); do
    visible || { state=hidden; break; }
    sleep 0.1
  done
  [ "$state" = hidden ] && break
done
echo "$state" >"$out/minimized"

rc=0
"$launcher" 2>"$out/second.err" || rc=$?
echo "$rc" >"$out/second.rc"

state=hidden
for _ in $(seq 1 150); do
  visible && { state=shown; break; }
  sleep 0.1
done
echo "$state" >"$out/after"
