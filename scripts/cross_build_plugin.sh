#!/usr/bin/env bash
# Builds the caret plug-in library for Windows (x86-64) with Debian's mingw-w64 toolchain, and checks
# that the DLL exports its registration function and needs nothing but Windows' own libraries (the
# C++ runtime and, with the posix-thread compiler, the thread library are linked in).
# Output: $MINGW_BUILD_DIR/caretmend_plugin.dll (default build/mingw). MINGW_CXX picks the compiler
# (x86_64-w64-mingw32-g++, or its -posix or -win32 variant).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${MINGW_BUILD_DIR:-$root/build/mingw}"
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++}"
objdump="${MINGW_OBJDUMP:-x86_64-w64-mingw32-objdump}"
launcher=()
command -v ccache >/dev/null && launcher=(ccache)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

# Only nlohmann-json from the system headers: the rest of /usr/include is for the host.
mkdir -p "$out/include" "$out/obj"
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"

flags=(-std=c++20 -O2 -Wall -Wextra -Wno-unused-parameter -Werror
  -DCARETMEND_PLUGIN_BUILDING -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN
  -fvisibility=hidden -I"$root" -isystem "$out/include")

# One compiler per source, side by side.
mapfile -t sources < <(cd "$root" && find caretmend_plugin -name '*.cpp' | sort)
objects=()
for source in "${sources[@]}"; do
  objects+=("$out/obj/$(tr '/' '_' <<<"${source%.cpp}").o")
done
for i in "${!sources[@]}"; do printf '%s\n%s\n' "${sources[$i]}" "${objects[$i]}"; done \
  | (cd "$root" && xargs -d '\n' -n 2 -P "${JOBS:-$(nproc)}" bash -c \
    'exec "${@:1:$#-2}" -c "${@: -2:1}" -o "${@: -1}"' compile "${launcher[@]}" "$cxx" "${flags[@]}")

"$cxx" -shared -o "$out/caretmend_plugin.dll" "${objects[@]}" \
  -static -Wl,--no-undefined -limm32 -luser32

exports="$("$objdump" -p "$out/caretmend_plugin.dll")"
grep -q 'CaretmendPluginCApiRegisterWithRegistrar' <<<"$exports" || {
  echo "caretmend_plugin.dll does not export CaretmendPluginCApiRegisterWithRegistrar" >&2
  exit 1
}
for dll in IMM32.dll USER32.dll; do
  grep -qi "DLL Name: $dll" <<<"$exports" || { echo "caretmend_plugin.dll does not import $dll" >&2; exit 1; }
done
# Every library it needs must come with Windows: a DLL that needs a mingw runtime next to it does
# not load on an author's machine.
foreign="$(sed -n 's/^\s*DLL Name: //p' <<<"$exports" \
  | grep -viE '^(kernel32|user32|imm32|gdi32|advapi32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' || true)"
if [ -n "$foreign" ]; then
  echo "caretmend_plugin.dll needs libraries that Windows does not have: $(tr '\n' ' ' <<<"$foreign")" >&2
  exit 1
fi
echo "built $out/caretmend_plugin.dll"
