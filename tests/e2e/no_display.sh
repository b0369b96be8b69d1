#!/usr/bin/env bash
# Without any display the screensaver cannot make its display device: it
# fails with exit code 1 and one line on stderr that says so, and its log has
# the detail, instead of drawing into nothing.
set -u
binary="$1"
log="$(mktemp)"
err="$(mktemp)"
run="$(mktemp -d)"
trap 'rm -rf "$log" "$err" "$run"' EXIT
# As in any desktop session; without it the Wayland client library, probed
# when there is no X display, complains on stderr itself.
export XDG_RUNTIME_DIR="$run"
env -u DISPLAY -u WAYLAND_DISPLAY HOLLOWMERE_LOG="$log" timeout 20 "$binary" /s 2>"$err"
status=$?
if [ "$status" -ne 1 ]; then
  echo "exit status $status, want 1"
  exit 1
fi
if [ "$(wc -l < "$err")" -ne 1 ] || ! grep -q "^hollowmere: no X display" "$err"; then
  echo "stderr is not the one line about the display:"
  cat "$err"
  exit 1
fi
if ! grep -q "ERROR: can't create Direct Draw object" "$log"; then
  echo "the log does not report the missing display:"
  cat "$log"
  exit 1
fi
