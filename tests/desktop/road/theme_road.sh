#!/usr/bin/env bash
# Runs the day and night road under the test's own X server: a first start in a fresh home that
# switches to night while it runs, then a second start in the same home, in night from the start.
#   theme_road.sh <theme_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
source "$(dirname "$0")/../fresh_home.sh" "$out" theme
logs() { cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null | tail -30; }
"$road" first "$out" >"$out/theme_road_first.log" 2>&1 || { cat "$out/theme_road_first.log"; logs; exit 1; }
"$road" again "$out" >"$out/theme_road_again.log" 2>&1 || { cat "$out/theme_road_again.log"; logs; exit 1; }
echo "theme_road: 2 passed, 0 failed"
