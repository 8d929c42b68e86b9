#!/usr/bin/env bash
# Runs the XTest typing road under the test's own X server, in a fresh home.
#   xtest_typing_road.sh <xtest_typing_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
source "$(dirname "$0")/../fresh_home.sh" "$out" xtest_typing
logs() { cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null | tail -30; }
"$road" "$out" "${XTEST_ROUNDS:-8}" >"$out/xtest_typing_road.log" 2>&1 || { cat "$out/xtest_typing_road.log"; logs; exit 1; }
echo "xtest_typing_road: 1 passed, 0 failed"
