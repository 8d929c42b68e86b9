#!/usr/bin/env bash
# Runs the user-centre road under the test's own X server: a first start signs in, changes
# the nickname and sets a pattern lock; a second start in the same home is unlocked with the pattern.
#   user_centre_road.sh <user_centre_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
source "$(dirname "$0")/../fresh_home.sh" "$out" user_centre
logs() { cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null | tail -40; }
"$road" first "$out" >"$out/user_centre_first.log" 2>&1 || { cat "$out/user_centre_first.log"; logs; exit 1; }
"$road" again "$out" >"$out/user_centre_again.log" 2>&1 || { cat "$out/user_centre_again.log"; logs; exit 1; }
echo "user_centre_road: 2 passed, 0 failed"
