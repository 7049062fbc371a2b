# Sourced by the window sessions: starts openbox, sets $wm to it, and returns once
# it manages the screen. A window mapped while the manager is still starting may
# be left unmanaged, and then a request to maximize is never answered.
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 1 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  { echo "openbox did not start managing the screen within 30 s" >&2; exit 1; }
