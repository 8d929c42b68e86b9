#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default: build/<type>) with Ninja. Extra arguments go to CMake.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
type="${BUILD_TYPE:-Release}"
dir="${BUILD_DIR:-$root/build/${type,,}}"
# ccache entries are shared between checkouts in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
