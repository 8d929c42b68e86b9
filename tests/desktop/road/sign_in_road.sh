#!/usr/bin/env bash
# Runs the sign-in road under the test's own X server, in a fresh home.
#   sign_in_road.sh <sign_in_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
source "$(dirname "$0")/../fresh_home.sh" "$out" sign_in
logs() { cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null | tail -40; }
"$road" "$out" >"$out/sign_in_road.log" 2>&1 || { cat "$out/sign_in_road.log"; logs; exit 1; }
echo "sign_in_road: 1 passed, 0 failed"
