#!/bin/sh
# Runs a test program on the current X display (an Xvfb started by on_xvfb.sh) under openbox, a
# window manager that frames its windows, and ends openbox afterwards. Openbox gets a minute to
# start: a loaded machine only makes the wait longer.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
deadline=$(($(date +%s) + 60))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  if [ "$(date +%s)" -gt "$deadline" ]; then
    echo "openbox did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
