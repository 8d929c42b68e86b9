#!/usr/bin/env bash
# Builds the caret plug-in library for Windows (x86-64) with Debian's mingw-w64 toolchain and checks
# that the DLL exports its registration function. Output: build/mingw/caretmend_plugin.dll
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${MINGW_BUILD_DIR:-$root/build/mingw}"
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++}"
objdump="${MINGW_OBJDUMP:-x86_64-w64-mingw32-objdump}"

# Only nlohmann-json from the system headers: the rest of /usr/include is for the host.
mkdir -p "$out/include"
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"

mapfile -t sources < <(find "$root/caretmend_plugin" -name '*.cpp' | sort)
"$cxx" -std=c++20 -O2 -shared -o "$out/caretmend_plugin.dll" \
  -Wall -Wextra -Wno-unused-parameter -Werror \
  -DCARETMEND_PLUGIN_BUILDING -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN \
  -fvisibility=hidden -I"$root" -isystem "$out/include" \
  "${sources[@]}" \
  -static-libgcc -static-libstdc++ -Wl,--no-undefined -limm32 -luser32

exports="$("$objdump" -p "$out/caretmend_plugin.dll")"
grep -q 'CaretmendPluginCApiRegisterWithRegistrar' <<<"$exports" || {
  echo "caretmend_plugin.dll does not export CaretmendPluginCApiRegisterWithRegistrar" >&2
  exit 1
}
for dll in IMM32.dll USER32.dll; do
  grep -qi "DLL Name: $dll" <<<"$exports" || { echo "caretmend_plugin.dll does not import $dll" >&2; exit 1; }
done
echo "built $out/caretmend_plugin.dll"
