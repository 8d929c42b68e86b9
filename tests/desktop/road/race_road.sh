#!/usr/bin/env bash
# Runs the word-race road under the test's own X server, in a fresh home, with openbox
# as the window manager, on the broker scripts/test.sh started.
#   race_road.sh <race_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
source "$(dirname "$0")/../fresh_home.sh" "$out" race
[ -n "${CORVANE_TEST_MQTT_PORT:-}" ] || { echo "race_road: no test broker (run under scripts/test.sh)"; exit 1; }
source "$(dirname "$0")/window_manager.sh" "$out/race_openbox.log"
logs() { cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null | tail -40; }
rc=0
"$road" "$out" >"$out/race_road.log" 2>&1 || rc=$?
kill "$wm" 2>/dev/null || true
[ $rc -eq 0 ] || { cat "$out/race_road.log"; logs; exit 1; }
echo "race_road: 1 passed, 0 failed"
