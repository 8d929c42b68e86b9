#!/usr/bin/env bash
# Runs the main road under the test's own X server: a first start in a fresh home, then a
# second start in the same home that must find what the first one wrote.
#   main_road.sh <main_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
source "$(dirname "$0")/../fresh_home.sh" "$out" road
logs() { cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null | tail -30; }
"$road" first "$out" >"$out/main_road_first.log" 2>&1 || { cat "$out/main_road_first.log"; logs; exit 1; }
"$road" again "$out" >"$out/main_road_again.log" 2>&1 || { cat "$out/main_road_again.log"; logs; exit 1; }
echo "main_road: 2 passed, 0 failed"
