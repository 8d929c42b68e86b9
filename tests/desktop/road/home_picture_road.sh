#!/usr/bin/env bash
# Runs the home page's picture road under the test's own X server: a first start in a fresh home that
# changes the shelf through its dialogs by day, a second start that must show that shelf and changes it
# again by night, and a third start that must show the night's shelf.
#   home_picture_road.sh <home_picture_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
source "$(dirname "$0")/../fresh_home.sh" "$out" home_picture
logs() { cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null | tail -30; }
for phase in first again night; do
  "$road" "$phase" "$out" >"$out/home_picture_road_$phase.log" 2>&1 \
    || { cat "$out/home_picture_road_$phase.log"; logs; exit 1; }
done
echo "home_picture_road: 3 passed, 0 failed"
