#!/usr/bin/env bash
# Without any display the screensaver cannot make its display device: it
# says so in its log and ends normally instead of drawing into nothing.
set -u
binary="$1"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY HOLLOWMERE_LOG="$log" timeout 20 "$binary" /s
status=$?
if [ "$status" -ne 0 ]; then
  echo "exit status $status, want 0"
  exit 1
fi
if ! grep -q "ERROR: can't create Direct Draw object" "$log"; then
  echo "the log does not report the missing display:"
  cat "$log"
  exit 1
fi
