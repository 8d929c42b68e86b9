#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts corvane_app in stand-alone mode
# (the offline guest, local data only).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install_deps.sh"
BUILD_TYPE=Release BUILD_DIR="$root/build/release" "$root/scripts/build.sh" -DCORVANE_TESTS=OFF
exec "$root/build/release/desktop/main/corvane_app" "$@"
