#!/usr/bin/env bash
# Runs scripts/with_xvfb.sh to its end, then ended as ctest's timeout ends it (SIGKILL) and by SIGTERM:
# neither its X server nor its command may outlive it, nor its folder the next run. Its server stays up
# when a client leaves as the last one (reset, it would refuse the client that comes then).
#   with_xvfb_test.sh <with_xvfb.sh> <work folder>
set -euo pipefail
with="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work"
export TMPDIR="$work"
passed=0
failed=0

# One run whose command prints its pid and display, then sleeps or ends with status 3 (`end` none).
# The script, its X server and its command all hold the run's output: its reader hears the end
# once every one of them is gone.
run_case() { # run_case <name> <signal|none>
  local name=$1 signal=$2 fifo="$work/$1.out" script command display reader status=0 why=""
  local body='echo "$$ $DISPLAY"; exec sleep 100000'
  [ "$signal" != none ] || body='echo "$$ $DISPLAY"; exit 3'
  mkfifo "$fifo"
  "$with" -- sh -c "$body" >"$fifo" 2>"$work/$name.err" &
  script=$!
  exec {reader}<"$fifo"
  read -r command display <&"$reader" || true
  [ "$signal" = none ] || kill -"$signal" "$script"
  wait "$script" || status=$?
  [ -n "$display" ] || why="no display: $(cat "$work/$name.err")"
  [ "$signal" != none ] || [ "$status" = 3 ] || why="status $status, not the command's 3"
  # Bounded only against a run that leaves a process behind; the end of the output is the event.
  if ! timeout 60 cat <&"$reader" >/dev/null; then
    why="a process of the run outlived it:$(ps -o pid=,args= -p "$command" 2>/dev/null || true)"
    kill "$command" 2>/dev/null || true
  fi
  exec {reader}<&-
  if [ -z "$why" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "with_xvfb: case $name: $why" >&2
  fi
}

run_case Ended none
run_case Killed KILL
run_case Terminated TERM
# Two clients one after the other: a reset between them would drop what the first left on the root
# window, and refuse a client coming while it runs (a window manager started beside a probe of it).
kept="$("$with" -- sh -c 'xprop -root -f CORVANE_KEPT 8s -set CORVANE_KEPT kept && xprop -root CORVANE_KEPT' \
  2>&1 || true)"
if [ "$kept" = 'CORVANE_KEPT(STRING) = "kept"' ]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "with_xvfb: case NoReset: the server reset after its last client left: $kept" >&2
fi
# The killed run could not remove its folder; the run after it did, and every other run its own.
left="$(cd "$work" && ls -d with_xvfb.* 2>/dev/null || true)"
if [ -z "$left" ]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "with_xvfb: folders left in the temporary folder:" $left >&2
fi
echo "with_xvfb: $passed passed, $failed failed"
[ "$failed" = 0 ]
