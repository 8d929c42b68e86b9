#!/usr/bin/env bash
# Runs the write-room road under the X server that xvfb-run started, in a fresh home, with openbox
# as the window manager and a session bus of its own (the road serves a fake ScreenSaver on it).
#   write_room_road.sh <write_room_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
source "$(dirname "$0")/../fresh_home.sh" "$out" write_room
command -v openbox >/dev/null || { echo "write_room_road: openbox is not installed"; exit 1; }
export ROAD="$road" OUT="$out"
dbus-run-session -- bash -c '
  openbox --sm-disable >"$OUT/write_room_openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  rc=0
  "$ROAD" "$OUT" >"$OUT/write_room_road.log" 2>&1 || rc=$?
  kill $wm 2>/dev/null || true
  exit $rc' || { cat "$out/write_room_road.log"; exit 1; }
echo "write_room_road: 1 passed, 0 failed"
