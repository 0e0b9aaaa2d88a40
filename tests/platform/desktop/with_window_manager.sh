#!/usr/bin/env bash
# Runs a test program on the X display in $DISPLAY under a window manager: starts openbox, waits
# (at most ten seconds) until it has taken the display, runs the program and stops openbox again.
# The program's exit code is the script's.
set -u

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
stop_wm() {
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
}
trap stop_wm EXIT

for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    "$@"
    exit $?
  fi
  if ! kill -0 "$wm" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
echo "with_window_manager: openbox did not take the display" >&2
exit 1
