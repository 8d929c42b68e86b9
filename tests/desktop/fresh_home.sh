# Sourced by the window runs: a fresh home inside the build folder, as on a new machine.
#   source fresh_home.sh <output folder> <name>   (sets $home and removes it on exit)
home="$1/$2"
rm -rf "$home" && mkdir -p "$home"
# The single-instance socket lives in the runtime folder; a socket path may not be much longer.
runtime="$home/r"
[ ${#runtime} -le 90 ] || runtime="$(mktemp -d)"
trap '[ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true; rm -rf "$home"; [ "$runtime" = "$home/r" ] || rm -rf "$runtime"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache" TMPDIR="$home/tmp"
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
