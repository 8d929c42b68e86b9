#!/usr/bin/env bash
# Runs the write-room road under the test's own X server, in a fresh home, with openbox
# as the window manager and a session bus of its own (the road serves a fake ScreenSaver on it).
# Without a window manager it stops and says so.
#   write_room_road.sh <write_room_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
source "$(dirname "$0")/../fresh_home.sh" "$out" write_room
# The program's power actions run systemctl from the PATH: never the machine's.
mkdir -p "$home/bin"
printf '#!/bin/sh\necho "systemctl $*" >>"%s/write_room_power.log"\n' "$out" >"$home/bin/systemctl"
chmod +x "$home/bin/systemctl"
export PATH="$home/bin:$PATH"
export ROAD="$road" OUT="$out" HERE="$(cd "$(dirname "$0")" && pwd)"
dbus-run-session -- bash -c '
  set -euo pipefail
  source "$HERE/window_manager.sh" "$OUT/write_room_openbox.log"
  rc=0
  "$ROAD" "$OUT" >"$OUT/write_room_road.log" 2>&1 || rc=$?
  kill $wm 2>/dev/null || true
  [ $rc -eq 0 ] || { cat "$OUT/write_room_road.log"; cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null | tail -40; }
  exit $rc' || exit 1
echo "write_room_road: 1 passed, 0 failed"
