#!/usr/bin/env bash
# Runs corvane_app in a fresh home under the test's own X server.
#   window_smoke.sh <corvane_app> <window_shot> <window_maps> <output folder>
set -euo pipefail
app="$1"
shot="$2"
maps_of="$3"
out="$4"
# The home stays inside the build folder, like every folder a test touches.
source "$(dirname "$0")/fresh_home.sh" "$out" smoke

fail() { echo "window_smoke: $*" >&2; exit 1; }

wait_for() { # wait_for <seconds> <command...>
  local limit=$1; shift
  for _ in $(seq 1 $((limit * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Fails when a window of the kept picture (_CORVANE_FIRST_FRAME_STAGE = 1) is on the screen.
no_picture_window() { # no_picture_window <when>
  local window
  for window in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    ! xprop -id "$window" _CORVANE_FIRST_FRAME_STAGE | grep -q '= 1' \
      || fail "the picture's window $window stayed $1"
  done
}

# Runs a second start, which hands its arguments to the running instance ($pid) and ends, while the
# windows mapped under the root are heard, each with the pid of the client that made it read as it is
# mapped. The running instance may map a window of its own as it takes the hand-over, one gone since
# included; any other client's counts (pid -1: a client gone by the time its map was heard, which the
# running one is not), named with its pid and class.
second_start() { # second_start <name> [arguments...]
  local name=$1 events="$out/window_smoke_$1_maps.log" watcher window owner class
  shift
  "$maps_of" >"$events" 2>&1 &
  watcher=$!
  wait_for 20 grep -qx watching "$events" || fail "the watch of the screen's windows did not start: $(cat "$events")"
  timeout 20 "$app" "$@" >"$out/window_smoke_$name.log" 2>&1 \
    || fail "the $name start did not end by itself: $(tail -5 "$out/window_smoke_$name.log")"
  # Heard after everything the second start asked of the X server.
  xprop -root -f _CORVANE_SMOKE_SECOND_GONE 32c -set _CORVANE_SMOKE_SECOND_GONE 1
  wait_for 20 grep -qx "property _CORVANE_SMOKE_SECOND_GONE" "$events" \
    || fail "the watch did not hear the $name start's end"
  kill "$watcher" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  local foreign=()
  while read -r _ window _ owner _ class; do
    [ "$owner" = "$pid" ] || foreign+=("$window (pid $owner, class $class)")
  done < <(grep '^mapped ' "$events" || true)
  [ ${#foreign[@]} = 0 ] || fail "the $name start mapped a window (the running one is pid $pid): ${foreign[*]}"
}

# A documents folder, where the first start makes the manuscript store.
mkdir -p "$HOME/Documents"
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
# The program's files are the author's alone: the data folder and everything in it, and the
# manuscript store the first start makes in the documents folder.
data="$XDG_DATA_HOME/corvane"
[ "$(stat -c %a "$data")" = 700 ] || fail "the data folder is open to others: $(stat -c %a "$data")"
open_to_others="$(find "$data" \( \( -type d ! -perm 700 \) -o \( -type f ! -perm 600 \) \) -printf '%m %p\n')"
[ -z "$open_to_others" ] || fail "open to others in the data folder: $open_to_others"
wait_for 20 eval 'store="$(find "$HOME" -type d -name 存稿 -print -quit)"; [ -n "$store" ]' \
  || fail "the manuscript store was not made"
[ "$(stat -c %a "$store")" = 700 ] || fail "the manuscript store is open to others: $(stat -c %a "$store")"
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
second_start second zerapond://hint?type=toast
kill -0 "$pid" || fail "the first instance is gone"
box="$("$shot" "$out/window_smoke.png")"
read -r _ _ _ width height <<<"$box"
[ "$width" = 1036 ] && [ "$height" = 729 ] || fail "after the second start the screen shows ${width}x${height}"

# A link given to a second start is opened by the running program's handler of its page: an invite
# with a room number that is not a number makes the word-race handler fail, which it logs.
second_start link 'zerapond://spelling/invite?roomNo=abc'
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
no_picture_window "after the hand-over"
# A second start while it runs hands over and maps no window of its own (the picture's, however
# briefly).
second_start later_second
no_picture_window "after the second start"
kill -0 "$pid" || fail "the later start is gone after a second start"
kill -TERM "$pid"
wait_for 20 ended || fail "the later start did not end on SIGTERM"
echo "window_smoke: 1 passed, 0 failed"
