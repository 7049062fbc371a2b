# Sourced by the window-session scripts: starts openbox and the launcher
# ("$launcher", its output in "$out/launcher.log"), waits for its first frame
# (settings.json is written at its end; a busy machine may take a while) and
# `settle` seconds more, and sets $app and $window to the launcher's process and
# the window it shows then (a slow start may have shown, and dropped, an earlier one).
. "$(dirname "$0")/window_manager.sh"
"$launcher" >"$out/launcher.log" 2>&1 &
app=$!
trap 'kill $app $wm 2>/dev/null || true' EXIT

window=
for _ in $(seq 1 600); do
  window=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no launcher window; its output:" >&2; cat "$out/launcher.log" >&2; exit 1; }
for _ in $(seq 1 600); do
  [ -f "$APPDATA/SuiteOV/settings.json" ] && break
  sleep 0.1
done
sleep "${settle:-2}"
window=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | tail -n 1)
[ -n "$window" ] || { echo "no launcher window after its first frame; its output:" >&2; cat "$out/launcher.log" >&2; exit 1; }
