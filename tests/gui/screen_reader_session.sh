#!/bin/sh
# Drives the real launcher as a screen reader does, over AT-SPI2. Run inside xvfb-run
# and dbus-run-session (a session bus of its own):
#   screen_reader_session.sh LAUNCHER OUT APP_NAME
# The launcher starts while no accessibility bus exists, so it must run as usual and
# then join one that appears later: the session starts at-spi2-core's bus launcher and
# turns org.a11y.Status IsEnabled on, as a desktop does when a screen reader starts.
# screen_reader_client.py then does the rest (see there); OUT/steps lists what it did.
set -eu
launcher=$1
out=$2
app_name=$3
export GSETTINGS_BACKEND=memory  # the bus launcher keeps the setting in memory, not in dconf

. "$(dirname "$0")/start_launcher.sh"
# The keys the client types go to the window with the keyboard.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

has_owner() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}
# A launcher with no screen reader around leaves the accessibility bus unstarted.
if has_owner org.a11y.Bus; then
  echo "the launcher started the accessibility bus" >&2
  exit 1
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$out/bus-launcher.log" 2>&1 &
bus_launcher=$!
trap 'kill $app $wm $bus_launcher 2>/dev/null || true' EXIT

# Its name, without starting another one through activation.
for _ in $(seq 1 600); do
  has_owner org.a11y.Bus && break
  sleep 0.1
done
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null

/usr/bin/python3 "$(dirname "$0")/screen_reader_client.py" "$out" "$app_name" "$APPDATA/kite-opened" \
  "$LOCALAPPDATA/SuiteOV/installed.json"
# Closed by the client, the launcher ends by itself, and cleanly (a sanitizer's report fails it).
for _ in $(seq 1 600); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
  echo "the launcher did not close" >&2
  exit 1
fi
wait "$app"
