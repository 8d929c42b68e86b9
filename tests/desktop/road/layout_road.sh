#!/usr/bin/env bash
# Runs the layout road under the test's own X server, each phase in a fresh home: every screen read
# at the window's first size, as the guest, then signed in.   layout_road.sh <layout_road> <output folder>
set -euo pipefail
road="$1"
out="$2"
rm -f "$out"/layout_*.png
for phase in guest member; do
  (
    source "$(dirname "$0")/../fresh_home.sh" "$out" "layout_$phase"
    log="$out/layout_road_$phase.log"
    "$road" "$phase" "$out" >"$log" 2>&1 || {
      cat "$log"
      cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null | tail -40
      exit 1
    }
    grep -E '^(allowed|[0-9]+ screens)' "$log" || true
  )
done
echo "layout_road: 2 passed, 0 failed"
