#!/usr/bin/env bash
# Runs a command under an X server of its own. Xvfb takes a free display number itself (-displayfd):
# two runs at once never pick the same one, as two `xvfb-run -a` can. The server admits only clients
# with its cookie (an authority file of its own), stays up while clients come and go, and is ended after
# the command, whose status this returns.
#   with_xvfb.sh [Xvfb arguments...] -- COMMAND [ARGUMENTS...]
set -euo pipefail
server_args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  server_args+=("$1")
  shift
done
[ $# -ge 2 ] || { echo "usage: with_xvfb.sh [Xvfb arguments...] -- COMMAND [ARGUMENTS...]" >&2; exit 2; }
shift
# A run killed by SIGKILL cannot remove its folder (the cookie in it among others): each folder is named
# after the pid of the run that made it, and a later run removes those whose run is gone.
temporary="${TMPDIR:-/tmp}"
for left in "$temporary"/with_xvfb.*.*; do
  [ -d "$left" ] && [ -O "$left" ] || continue
  owner="${left#"$temporary"/with_xvfb.}"
  owner="${owner%%.*}"
  case "$owner" in '' | *[!0-9]*) continue ;; esac
  kill -0 "$owner" 2>/dev/null || rm -rf "$left" || true
done
folder="$(mktemp -d "$temporary/with_xvfb.$$.XXXXXX")"
server=""
end_server() {
  [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  rm -rf "$folder"
}
trap end_server EXIT
export XAUTHORITY="$folder/authority"
: >"$XAUTHORITY"
cookie="$(mcookie)"
# The server reads every cookie of its file, whatever display an entry names.
xauth -q add :0 . "$cookie"
mkfifo "$folder/display"
# Ended with this script however it ends (ctest's timeout included): asked by SIGTERM, so that it
# removes its lock and socket. It does not reset when its last client leaves: a client that came then
# (a window manager started beside a probe of it) would be refused.
setpriv --pdeathsig TERM -- Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset "${server_args[@]}" \
  3>"$folder/display" 2>"$folder/xvfb.log" &
server=$!
number=""
read -r number <"$folder/display" || true
[ -n "$number" ] || { echo "with_xvfb.sh: Xvfb gave no display: $(cat "$folder/xvfb.log")" >&2; exit 1; }
xauth -q add ":$number" . "$cookie"
export DISPLAY=":$number"
status=0
# The command ends with this script too: killed by ctest's timeout, the script leaves no test behind.
setpriv --pdeathsig TERM -- "$@" || status=$?
exit $status
