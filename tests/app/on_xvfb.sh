#!/bin/sh
# Runs a test program on an X server of its own: Xvfb with one 1280x800 screen of 24 bits. The
# server takes a free display number itself and tells it once it accepts connections
# (-displayfd), so that tests started side by side, also by other test runs on the machine, never
# pick the same number. It gets a minute to start: a loaded machine only makes the wait longer.
dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$dir/display" 2>"$dir/log" &
server=$!
deadline=$(($(date +%s) + 60))
until grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; do
  if ! kill -0 "$server" 2>/dev/null || [ "$(date +%s)" -gt "$deadline" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$dir"
    exit 1
  fi
  sleep 0.05
done
DISPLAY=":$(cat "$dir/display")" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
