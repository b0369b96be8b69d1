#!/usr/bin/env bash
# Hack mode as screensaver daemons and settings dialogs use it: the picture
# goes into a window another program owns (--window-id, XSCREENSAVER_WINDOW,
# --root); that program decides the end by destroying the window or by a
# signal. Usage: hack.sh HOLLOWMERE HMPACK TEST_HELPER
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
# The crypt, fixed, at 4:3 like the panes below, so a pane is filled whole.
cat > "$work/app/settings.xml" <<XML
<?xml version="1.0" ?>
<duskmoore>
  <videomode value="0"><mode width="800" height="600" colordepth="32"/></videomode>
  <scene><index value="1" last="0"/><clouds value="1"/><sound value="0"/><rain value="1"/><bats value="20"/></scene>
</duskmoore>
XML
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME XSCREENSAVER_WINDOW
backgrounds "$hmpack" "$work/app/resource.dat"
# A window of another program, titled $1, at geometry $2; sets pane_pid and pane.
start_pane() {
    xclock -title "$1" -geometry "$2" >/dev/null 2>&1 &
    pane_pid=$!
    pane=""
    for _ in $(seq 1 100); do
        pane=$(xwininfo -name "$1" 2>/dev/null | awk '/Window id:/ {print $4}')
        [ -n "$pane" ] && break
        sleep 0.1
    done
}
# Waits until the scene fills the region WxH+X+Y: its left twentieth is
# neither black (beside the splash) nor the pane's own white. Leaves the
# shot in $2.
shot_until_scene() {
    local size=${1%%+*} offset=${1#*+} level
    local strip="$((${size%x*} / 20))x${size#*x}+$offset"
    for _ in $(seq 1 60); do
        import -window root "$2"
        level=$(brightness "$2" "$strip")
        # Not the pane's own white face, not the black beside the splash.
        above "$level" 0.005 && ! above "$level" 0.6 && return 0
        sleep 0.5
    done
    return 1
}
# Waits up to $2 ms for pid $1 to end; sets code and took (ms). False when it did not end.
wait_gone() {
    local start limit=$2
    start=$(now_ms)
    while kill -0 "$1" 2>/dev/null; do
        if [ $(($(now_ms) - start)) -gt "$limit" ]; then return 1; fi
        sleep 0.02
    done
    took=$(($(now_ms) - start))
    wait "$1"
    code=$?
}

# Two previews at once, as two monitors or a dialog beside a daemon would
# run them: --window-id, and XSCREENSAVER_WINDOW with --root.
start_pane paneA 400x300+0+0
a_pane=$pane a_pane_pid=$pane_pid
start_pane paneB 400x300+600+400
b_pane=$pane b_pane_pid=$pane_pid
check "two panes exist" test -n "$a_pane" -a -n "$b_pane"
"$work/app/hollowmere" --window-id "$a_pane" >"$work/a.out" 2>&1 &
a_hack=$!
XSCREENSAVER_WINDOW=$b_pane "$work/app/hollowmere" --root >"$work/b.out" 2>&1 &
b_hack=$!
a_region=400x300+$(xwininfo -id "$a_pane" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "+" y}')
b_region=400x300+$(xwininfo -id "$b_pane" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "+" y}')
check "the first pane lights up" shot_until_scene "$a_region" "$work/a1.png"
check "the second pane lights up" shot_until_scene "$b_region" "$work/b1.png"
sleep 1
import -window root "$work/shot1.png"
sleep 1
import -window root "$work/shot2.png"
check "the first pane shows the crypt" test "$(scene_of "$work/shot2.png" "$a_region")" = crypt
check "the second pane shows the crypt" test "$(scene_of "$work/shot2.png" "$b_region")" = crypt
changed() {
    local differing
    differing=$(compare -metric AE \( "$work/shot1.png" -crop "$1" +repage \) \( "$work/shot2.png" -crop "$1" +repage \) null: 2>&1)
    echo "pixels changed in $1: $differing"
    awk -v n="$differing" 'BEGIN { exit !(n + 0 > 100) }'
}
check "the first pane animates" changed "$a_region"
check "the second pane animates" changed "$b_region"
check "outside the panes nothing was drawn" test "$(brightness "$work/shot2.png" 150x300+420+20)" = 0
check "no window of its own at the top level" bash -c "! xwininfo -root -children | grep -q hollowmere"
check "the picture's window lives in the first pane" bash -c "xwininfo -tree -id $a_pane | grep -q 'Hollowmere'"
check "the picture's window lives in the second pane" bash -c "xwininfo -tree -id $b_pane | grep -q 'Hollowmere'"

# The pane's size is followed and the picture takes its shape, up to the
# widest painting (600 high: 1440 x 600, 576 x 240 in a pane of 640 x 240).
xdotool windowsize "$a_pane" 640 240
sleep 1.5
# The GL context's own window, never shown, lies in the pane too, at 1x1.
child_geometry=$(xwininfo -tree -id "$a_pane" | grep -v '"Hollowmere".*  1x1+' |
    sed -n 's/.*"Hollowmere".*  \([0-9]*x[0-9]*+[0-9]*+[0-9]*\) .*/\1/p')
check "the picture's window follows the pane to 640x240 ($child_geometry)" test "$child_geometry" = "640x240+0+0"
import -window root "$work/resized.png"
check "bars left and right beyond the widest painting" test "$(brightness "$work/resized.png" 28x236+2+2)" = 0
check "the picture from there on" above "$(brightness "$work/resized.png" 60x200+40+20)" 0.01
check "the picture in the middle" above "$(brightness "$work/resized.png" 300x200+170+20)" 0.03

# Input belongs to the pane's owner: keys, buttons and moves end nothing.
xdotool mousemove 100 100 sleep 0.2 mousemove 300 200 click 1 key space
sleep 2
check "input does not end a hack" kill -0 "$a_hack"

# The pane destroyed (the dialog closed): the hack ends, quietly, with 0.
kill "$a_pane_pid"
check "the hack ends within 2 s of its window" wait_gone "$a_hack" 2000
check "it ends with exit code 0" test "${code:-1}" -eq 0
check "it says nothing on stderr" test ! -s "$work/a.out"
check "the other hack goes on" kill -0 "$b_hack"

# A signal from the daemon ends it within half a second, with 0.
kill -TERM "$b_hack"
check "TERM ends the hack within 0.5 s" wait_gone "$b_hack" 500
check "TERM: exit code 0" test "${code:-1}" -eq 0
check "TERM: nothing on stderr" test ! -s "$work/b.out"

# ... also while the splash is up and the pictures load.
for signal in TERM INT HUP QUIT; do
    for delay in 0.3 1.5; do
        "$work/app/hollowmere" --window-id "$b_pane" >"$work/s.out" 2>&1 &
        hack=$!
        sleep "$delay"
        kill -"$signal" "$hack"
        check "$signal after $delay s ends the hack within 0.5 s" wait_gone "$hack" 500
        check "$signal after $delay s: exit code 0 (${code:-none})" test "${code:-1}" -eq 0
        check "$signal after $delay s: nothing on stderr" test ! -s "$work/s.out"
        unset code
    done
done

# The old convention: --root alone draws on the whole screen, in a window
# no window manager would touch.
kill "$b_pane_pid"
"$work/app/hollowmere" --root >"$work/r.out" 2>&1 &
root_hack=$!
check "--root lights up the screen" shot_until_scene 200x200+400+300 "$work/root.png"
sleep 1
import -window root "$work/root.png"
check "--root shows the crypt on the whole screen" test "$(scene_of "$work/root.png" 1024x768+0+0)" = crypt
check "--root draws in a child of the root window" bash -c "xwininfo -root -children | grep -q '\"Hollowmere\".*1024x768+0+0'"
override=$(xwininfo -id "$(xwininfo -root -children | awk '/"Hollowmere".*1024x768\+0\+0/ {print $1}')" |
    awk '/Override Redirect State/ {print $4}')
check "--root's window is override-redirect ($override)" test "$override" = yes
kill -TERM "$root_hack"
check "--root ends on TERM" wait_gone "$root_hack" 500

# A bad window: one clear line on stderr, exit code 1.
bad() {  # bad NAME ENV-ASSIGNMENTS... -- ARGS...
    local name=$1 lines
    shift
    env "$@" >"$work/bad.out" 2>"$work/bad.err" </dev/null
    code=$?
    lines=$(wc -l < "$work/bad.err")
    check "$name: exit code 1 ($code)" test "$code" -eq 1
    check "$name: one line on stderr ($lines)" test "$lines" -eq 1
    check "$name: the line names the problem" grep -qi "window" "$work/bad.err"
}
bad "window id 0" "$work/app/hollowmere" --window-id 0
bad "not a window" "$work/app/hollowmere" --window-id 0x3fffff0
bad "not a number" "$work/app/hollowmere" --window-id pane
bad "XSCREENSAVER_WINDOW not a number" XSCREENSAVER_WINDOW=nonsense "$work/app/hollowmere" --root
bad "XSCREENSAVER_WINDOW not a window" XSCREENSAVER_WINDOW=0x3fffff0 "$work/app/hollowmere" --root

summary hack
