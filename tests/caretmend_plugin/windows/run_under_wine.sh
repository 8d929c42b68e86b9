#!/usr/bin/env bash
# Cross-builds the caret plug-in with every mingw-w64 compiler variant that is installed (win32 and
# posix threads) and the Windows host of the tests, then runs the host on each DLL under Wine in a
# virtual X display. Arguments: the output folder, the Wine program and scripts/with_xvfb.sh; without
# the last two the DLLs are built and checked, and the run is skipped (exit 77).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="$1"
wine="${2:-}"
xvfb="${3:-}"
mkdir -p "$out"

dlls=()
for variant in win32 posix; do
  cxx="x86_64-w64-mingw32-g++-$variant"
  command -v "$cxx" >/dev/null || continue
  MINGW_CXX="$cxx" MINGW_BUILD_DIR="$out/$variant" "$root/scripts/cross_build_plugin.sh"
  dlls+=("$out/$variant/caretmend_plugin.dll")
done
[ ${#dlls[@]} -gt 0 ] || { echo "no mingw-w64 compiler" >&2; exit 1; }

x86_64-w64-mingw32-windres --include-dir "$here" -O coff -o "$out/caretmend_windows_host.res.o" \
  "$here/caretmend_windows_host.rc"
x86_64-w64-mingw32-g++ -std=c++20 -O1 -Wall -Wextra -Wno-unused-parameter -Werror -I"$root" \
  -o "$out/caretmend_windows_host.exe" "$here/caretmend_windows_host.cpp" \
  "$out/caretmend_windows_host.res.o" -static -limm32 -luser32

if [ -z "$wine" ] || [ -z "$xvfb" ]; then
  echo "Wine or Xvfb is not installed: the Windows host was built but not run"
  exit 77
fi

# Wine's own folder lives in the build tree; its first start takes a few seconds.
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
windows_paths=()
for dll in "${dlls[@]}"; do windows_paths+=("Z:${dll//\//\\}"); done
# One run for each Windows version the plug-in tells apart (the version is a setting of the Wine
# folder), all in one virtual display.
export WINE="$wine" HOST="$out/caretmend_windows_host.exe"
status=0
"$xvfb" -screen 0 1024x768x24 -- bash -c '
  status=0
  for version in "vista:Windows " "win7:Windows 7" "win8:Windows 8" "win10:Windows 10+"; do
    "$WINE" reg add "HKCU\\Software\\Wine" /v Version /t REG_SZ /d "${version%%:*}" /f >/dev/null
    echo "== Wine as ${version%%:*}"
    "$WINE" "$HOST" "${version#*:}" "$@" || status=1
  done
  exit $status' windows_versions "${windows_paths[@]}" || status=$?
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver=wineserver
"$wineserver" -k 2>/dev/null || true
exit $status
