#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default: build/<type>) with Ninja. Extra arguments go to CMake.
# CONFIGURE_ONLY=1 stops after configuring (which also checks the layers: cmake/layers.cmake).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
type="${BUILD_TYPE:-Release}"
dir="${BUILD_DIR:-$root/build/${type,,}}"
# ccache entries are shared between checkouts (batched files: only between checkouts at one path).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# Files that use the shared precompiled headers (cmake/pch.cmake) are cached only with this.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
# A miss costs a quarter more in ccache's default mode, which runs the preprocessor to name the entry;
# in depend mode it names it from the compiler's own list of the files read (-MD), about 7 % more.
export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
[ "${CONFIGURE_ONLY:-0}" = 1 ] && exit 0
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
