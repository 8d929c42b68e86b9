#!/usr/bin/env bash
# Runs the statistics, settings and backup road under the test's own X server, in a fresh
# home.   mine_road.sh <mine_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
source "$(dirname "$0")/../fresh_home.sh" "$out" mine
logs() { cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null | tail -40; }
"$road" "$out" >"$out/mine_road.log" 2>&1 || { cat "$out/mine_road.log"; logs; exit 1; }
echo "mine_road: 1 passed, 0 failed"
