# Sourced by the roads that need a window manager: starts openbox on the test's own X server
# and waits until it manages the screen; stops the run with the reason when it does not.
#   source window_manager.sh <log file>   (sets $wm, the window manager's pid)
command -v openbox >/dev/null || { echo "openbox is not installed (scripts/packages.txt)"; exit 1; }
command -v xprop >/dev/null || { echo "xprop is not installed (x11-utils, scripts/packages.txt)"; exit 1; }
openbox --sm-disable >"$1" 2>&1 &
wm=$!
# fresh_home.sh stops it on exit.
pid=$wm
managed=0
for _ in $(seq 300); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    managed=1
    break
  fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
if [ "$managed" != 1 ]; then
  echo "no window manager came up on $DISPLAY (openbox log follows)"
  cat "$1"
  kill "$wm" 2>/dev/null || true
  exit 1
fi
