#!/usr/bin/env bash
# Runs corvane_app in a fresh home under the X server that xvfb-run started.
#   window_smoke.sh <corvane_app> <window_shot> <output folder>
set -euo pipefail
app="$1"
shot="$2"
out="$3"
# The home stays inside the build folder, like every folder a test touches.
source "$(dirname "$0")/fresh_home.sh" "$out" smoke

fail() { echo "window_smoke: $*" >&2; exit 1; }

wait_for() { # wait_for <seconds> <command...>
  local limit=$1; shift
  for _ in $(seq 1 $((limit * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

"$app" >"$out/window_smoke_app.log" 2>&1 &
pid=$!
settings="$XDG_DATA_HOME/corvane/settings.json"
wait_for 20 grep -q '"FirstStartup"' "$settings" 2>/dev/null || fail "start-up never reached $settings"
grep -q '"theme_id"' "$settings" || fail "theme_id was not written: $(cat "$settings")"
# The stores of the guest: the account file, the guest's writer database and, on the first start,
# the random-name table filled from the program's list.
db="$XDG_DATA_HOME/corvane/db"
for file in user_database.db writer_database_0.db random_time_database.db; do
  wait_for 20 test -s "$db/$file" || fail "$db/$file was not created"
done
wait_for 20 grep -q '"init_random_name"' "$settings" || fail "the random names were not loaded"
grep -q '"MasterUid"' "$settings" || fail "the guest account was not made current: $(cat "$settings")"
logs() { cat "$XDG_DATA_HOME"/corvane/log/*.txt 2>/dev/null; }
wait_for 10 eval 'logs | grep -q "输入法插件已加载"' || fail "the caret plug-in was not loaded: $(logs)"
# A fresh home has no picture of the home page: the log says why none was shown.
logs | grep -q "启动时未显示上次的首页画面：没有保存的画面" \
  || fail "the first start did not log why it showed no picture: $(logs | grep 首页画面)"
# The worker thread started with the program and answered the handshake.
wait_for 20 eval 'logs | grep -q "异步任务已启动"' || fail "the worker thread did not start: $(logs)"
wait_for 20 eval 'logs | grep -q "异步任务已就绪"' || fail "the worker thread did not get ready: $(logs)"
wait_for 20 test -f "$XDG_DATA_HOME/applications/zerapond.desktop" || fail "the URL scheme was not registered"
grep -q 'x-scheme-handler/zerapond' "$XDG_DATA_HOME/applications/zerapond.desktop" || fail "desktop entry lacks the scheme"

box="$("$shot" "$out/window_first.png")"
read -r _ _ _ width height <<<"$box"
[ "$width" = 1036 ] && [ "$height" = 729 ] || fail "window is ${width}x${height}, expected 1036x729"

# A second start hands its arguments over and exits without a window of its own.
timeout 10 "$app" zerapond://hint?type=toast || fail "the second start did not exit by itself"
kill -0 "$pid" || fail "the first instance is gone"
sleep 1.5
box="$("$shot" "$out/window_smoke.png")"
read -r _ _ _ width height <<<"$box"
[ "$width" = 1036 ] && [ "$height" = 729 ] || fail "after the second start the screen shows ${width}x${height}"

# A link given to a second start is opened by the running program's handler of its page: an invite
# with a room number that is not a number makes the word-race handler fail, which it logs.
timeout 10 "$app" 'zerapond://spelling/invite?roomNo=abc' || fail "the second start with a link did not exit"
wait_for 10 eval 'logs | grep -q "RouteLink#handle:房间号无效：abc"' \
  || fail "the link of a second start did not reach its handler: $(logs | tail -5)"
! logs | grep -q "请勿重复启动墨岚创作！(\[zerapond://" || fail "a start with a link got the duplicate-start message"
kill -0 "$pid" || fail "the first instance is gone after a link"

# The home page's picture is kept for the next start.
picture="$XDG_CACHE_HOME/Zerapond/first_frame.bin"
wait_for 20 test -s "$picture" || fail "the home page's picture was not kept in $picture"

# Asked to end by the system, the program ends normally and stops its worker on the way out.
kill -TERM "$pid"
ended() { ! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; }
wait_for 20 ended || fail "the program did not end on SIGTERM"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status: $(tail -20 "$out/window_smoke_app.log")"
logs | grep -q "异步任务退出 exitData:0" || fail "the worker thread was not stopped at exit: $(logs)"

# A later start in the same home shows that picture before Qt is up and hands it over to its own
# window, of the same size, leaving no window of the picture behind.
"$app" >"$out/window_smoke_later.log" 2>&1 &
pid=$!
wait_for 20 eval 'logs | grep -q "启动时已显示上次的首页画面"' \
  || fail "the later start did not show the kept picture: $(tail -5 "$out/window_smoke_later.log")"
box="$("$shot" "$out/window_later.png")"
read -r _ _ _ width height <<<"$box"
[ "$width" = 1036 ] && [ "$height" = 729 ] || fail "the later start's window is ${width}x${height}"
for window in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
  ! xprop -id "$window" _CORVANE_FIRST_FRAME_STAGE | grep -q '= 1' \
    || fail "the picture's window $window stayed after the hand-over"
done
# A second start while it runs hands over and maps no window of its own (the picture's, however
# briefly): the X server's map events under the root window are heard all the while it runs.
events="$out/window_smoke_second_events.log"
xev -root -event substructure -event property >"$events" 2>&1 &
watcher=$!
mark() { xprop -root -f "$1" 32c -set "$1" 1; }
heard() { grep -q "($1)" "$events"; }
watching() { mark _CORVANE_SMOKE_WATCHING && heard _CORVANE_SMOKE_WATCHING; }
wait_for 20 watching || fail "the watch of the screen's windows did not start: $(cat "$events")"
timeout 20 "$app" >"$out/window_smoke_second.log" 2>&1 \
  || fail "the second start during the later one failed: $(tail -5 "$out/window_smoke_second.log")"
# Heard after everything the second start asked of the X server.
mark _CORVANE_SMOKE_SECOND_GONE
wait_for 20 heard _CORVANE_SMOKE_SECOND_GONE || fail "the watch did not hear the second start's end"
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true
# The running instance may map a window of its own as it takes the hand-over: its windows carry its
# pid. Any other counts, as does one already gone (the second start's go when it ends); each is named
# with the pid and class it carries.
maps="$(grep -A1 '^MapNotify' "$events" || true)"
mapped="$(sed -n 's/.* window \(0x[0-9a-f]*\), override.*/\1/p' <<<"$maps" | sort -u)"
[ -z "$maps" ] || [ -n "$mapped" ] || fail "a window was mapped and its id could not be read: $maps"
foreign=()
for window in $mapped; do
  if ! owner="$(xprop -id "$window" _NET_WM_PID WM_CLASS 2>/dev/null)"; then
    foreign+=("$window (gone)")
  elif ! grep -qxF "_NET_WM_PID(CARDINAL) = $pid" <<<"$owner"; then
    foreign+=("$window ($(tr '\n' ' ' <<<"$owner"))")
  fi
done
[ ${#foreign[@]} = 0 ] || fail "a second start mapped a window (the running one is pid $pid): ${foreign[*]}"
for window in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
  ! xprop -id "$window" _CORVANE_FIRST_FRAME_STAGE | grep -q '= 1' \
    || fail "a picture window $window stayed after the second start"
done
kill -0 "$pid" || fail "the later start is gone after a second start"
kill -TERM "$pid"
wait_for 20 ended || fail "the later start did not end on SIGTERM"
echo "window_smoke: 1 passed, 0 failed"
