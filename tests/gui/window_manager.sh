# Sourced by the window sessions: starts openbox, sets $wm to it, and returns once
# it manages the screen. A window mapped while no manager runs is left unmanaged,
# and then a request to maximize is never answered. An openbox that ended before
# it took the screen is started again.
manages_screen() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 1 300); do
  manages_screen && break
  if ! kill -0 "$wm" 2>/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
  fi
  sleep 0.1
done
manages_screen || { echo "openbox did not start managing the screen within 30 s" >&2; exit 1; }
