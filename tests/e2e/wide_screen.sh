#!/usr/bin/env bash
# On a 16:9 screen the picture takes the screen's shape: full screen with the
# default 800 x 600 mode the picture is 1067 x 600, scaled edge to edge, the
# wide painting at the sides; --no-fill keeps the mode's shape with black
# bars; a hack in a 16:9 window fills it too.
# Usage: wide_screen.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
own_x_server "-screen 0 1920x1080x24 -noreset" "$0" "$@"
hollowmere=$1
work=$(mktemp -d)
trap 'pkill -P $$ 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/home" "$work/run"
private_app "$hollowmere"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME XSCREENSAVER_WINDOW
check "the screen is 16:9" grep -q "1920x1080" <<< "$(xdpyinfo | grep dimensions)"

# Brightness of the two side strips, 8 pixels wide, of WxH+X+Y in $1.
sides() {  # sides PNG W H X Y
    echo "$(brightness "$1" "8x$3+$4+$5") $(brightness "$1" "8x$3+$(($4 + $2 - 8))+$5")"
}
# Runs the full-screen program with $@ until it draws, shoots the screen
# into $work/shot.png, ends it with a key; sets code.
run_full() {
    rm -f "$work/log"
    HOLLOWMERE_LOG="$work/log" "$work/app/hollowmere" --scene graveyard --clouds "$@" /s > "$work/out" 2>&1 &
    local pid=$!
    for _ in $(seq 1 300); do grep -q "rendering cycle" "$work/log" 2> /dev/null && break; sleep 0.1; done
    sleep 1
    import -window root "$work/shot.png"
    xdotool key --clearmodifiers space
    for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.05; done
    wait "$pid"
    code=$?
}

run_full
check "full screen: the picture is 1067 x 600 for the screen" grep -q "Picture 1067x600 for a window of 1920x1080" "$work/log"
read -r left right <<< "$(sides "$work/shot.png" 1920 1080 0 0)"
check "full screen: no black column at the left ($left)" above "$left" 0.01
check "full screen: none at the right ($right)" above "$right" 0.01
check "full screen: a key ends it with 0 ($code)" test "$code" -eq 0
check "full screen: nothing on stderr" test ! -s "$work/out"

run_full --no-fill
check "--no-fill: the mode's own shape" bash -c "! grep -q 'Picture ' '$work/log'"
# 800 x 600 scaled to 1440 x 1080 in the middle: 240-pixel bars.
read -r left right <<< "$(sides "$work/shot.png" 1920 1080 0 0)"
check "--no-fill: a black bar at the left ($left)" test "$left" = 0
check "--no-fill: and at the right ($right)" test "$right" = 0
read -r left right <<< "$(sides "$work/shot.png" 1440 1080 240 0)"
check "--no-fill: the picture between them ($left $right)" above "$left" 0.01

# A hack in a 16:9 window of another program's.
xclock -title wide-pane -geometry 640x360+100+100 > /dev/null 2>&1 &
pane=""
for _ in $(seq 1 100); do
    pane=$(xwininfo -name wide-pane 2> /dev/null | awk '/Window id:/ {print $4}')
    [ -n "$pane" ] && break
    sleep 0.1
done
check "the pane is there" test -n "$pane"
rm -f "$work/log"
HOLLOWMERE_LOG="$work/log" "$work/app/hollowmere" --window-id "$pane" --scene graveyard > "$work/out" 2>&1 &
hack=$!
for _ in $(seq 1 300); do grep -q "rendering cycle" "$work/log" 2> /dev/null && break; sleep 0.1; done
sleep 1
import -window root "$work/pane.png"
check "hack: the picture is 1067 x 600 for the pane" grep -q "Picture 1067x600 for a window of 640x360" "$work/log"
read -r left right <<< "$(sides "$work/pane.png" 640 360 100 100)"
check "hack: no black column at the pane's left ($left)" above "$left" 0.01
check "hack: none at its right ($right)" above "$right" 0.01
# The pane is made 4:3: the picture follows, to 800 x 600, still edge to edge.
xdotool windowsize "$pane" 640 480
for _ in $(seq 1 300); do grep -q "Picture 800x600 for a window of 640x480" "$work/log" && break; sleep 0.1; done
check "hack: the picture follows the pane to 4:3" grep -q "Picture 800x600 for a window of 640x480" "$work/log"
sleep 1
import -window root "$work/pane.png"
read -r left right <<< "$(sides "$work/pane.png" 640 480 100 100)"
check "hack: after the change no black column at the left ($left)" above "$left" 0.01
check "hack: nor at the right ($right)" above "$right" 0.01
check "hack: it still runs" kill -0 "$hack"
kill -TERM "$hack"
wait "$hack"
code=$?
check "hack: SIGTERM ends it with 0 ($code)" test "$code" -eq 0

summary wide_screen
