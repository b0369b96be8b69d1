#!/usr/bin/env bash
# On a desktop with a window manager the full-screen screensaver asks the
# manager for full screen itself: its one window is full screen and above
# the others, covers the screen (also for a smaller mode, which is scaled up)
# and shows the scene; the window that holds the GL context never shows;
# a key ends the run with 0 and leaves the manager's other windows as they
# were.
# Usage: window_manager.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
own_x_server "-noreset" "$0" "$@"
hollowmere=$1
hmpack=$2
work=$(mktemp -d)
trap 'pkill -P $$ 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/home" "$work/run"
private_app "$hollowmere"
backgrounds "$hmpack" "$work/app/resource.dat"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME

openbox --sm-disable > "$work/wm.out" 2>&1 &
wm=$!
for _ in $(seq 1 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
check "the window manager runs" kill -0 "$wm"
# Another program's window, managed: it must be where it was after the run.
xclock -geometry 200x200+40+40 &
clock=$!
for _ in $(seq 1 100); do xdotool search --name '^xclock$' > /dev/null 2>&1 && break; sleep 0.1; done
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width/ { w = $NF } /Height/ { h = $NF } END { print w "x" h "+" x "+" y }'; }
clock_window=$(xdotool search --name '^xclock$' | head -1)
clock_before=$(geometry "$clock_window")

for mode in "1024 768" "800 600"; do
    read -r w h <<< "$mode"
    cat > "$work/app/settings.xml" <<XML
<?xml version="1.0" ?>
<duskmoore>
  <videomode value="0"><mode width="$w" height="$h" colordepth="32"/></videomode>
  <scene><index value="1" last="0"/><clouds value="1"/><sound value="0"/><rain value="0"/><bats value="10"/></scene>
</duskmoore>
XML
    rm -f "$work/log"
    HOLLOWMERE_LOG="$work/log" "$work/app/hollowmere" /s > "$work/out" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do grep -q "rendering cycle" "$work/log" 2> /dev/null && break; sleep 0.1; done
    sleep 1
    shown=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null)
    check "$w x $h: one window of ours shows ($(echo $shown | wc -w))" test "$(echo $shown | wc -w)" -eq 1
    window=$(echo "$shown" | head -1)
    state=$(xprop -id "${window:-0}" _NET_WM_STATE 2>&1)
    check "$w x $h: the manager holds it full screen ($state)" grep -q "_NET_WM_STATE_FULLSCREEN" <<< "$state"
    check "$w x $h: and above the others" grep -q "_NET_WM_STATE_ABOVE" <<< "$state"
    check "$w x $h: it covers the screen ($(geometry "${window:-0}"))" test "$(geometry "${window:-0}")" = "1024x768+0+0"
    import -window root "$work/screen.png"
    check "$w x $h: the screen shows the crypt" test "$(scene_of "$work/screen.png")" = crypt
    xdotool key --clearmodifiers space
    for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.05; done
    code=$(wait "$pid" 2> /dev/null; echo $?)
    check "$w x $h: a key ends the run with 0 ($code)" test "$code" -eq 0
    check "$w x $h: nothing on stderr" test ! -s "$work/out"
    check "$w x $h: the other window is where it was" test "$(geometry "$clock_window")" = "$clock_before"
done

kill "$clock" "$wm" 2> /dev/null
summary window_manager
