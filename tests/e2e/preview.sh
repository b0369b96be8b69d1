#!/usr/bin/env bash
# The preview mode as the display settings start it: /p with the number of a
# window of another program. The splash picture must cover a new child of
# that window until the window goes away.
# Usage: preview.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
own_x_server "" "$0" "$@"
hollowmere=$1
hmpack=$2
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
children() {  # children WINDOW: the ids of its child windows
    [ -n "$1" ] || return 0  # xwininfo without an id would wait for a click
    xwininfo -children -id "$1" | awk '/ child(ren)?[:.]$/ {on = 1; next} on && $1 ~ /^0x/ {print $1}'
}
# Starts a window of another program; prints its pid and window id.
start_pane() {
    xmessage -geometry 200x150+0+0 pane >/dev/null 2>&1 &
    local pid=$!
    local id=""
    for _ in $(seq 1 100); do
        # Only one such program lives at a time on this private server; its
        # top-level window is the one that holds its widgets, which must be
        # there first, or one would pass for the preview's child.
        id=""
        for candidate in $(xdotool search --onlyvisible --class Xmessage 2>/dev/null); do
            if [ -n "$(children "$candidate")" ]; then id=$candidate; break; fi
        done
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$pid $id"
}

mkdir -p "$work/app" "$work/run" "$work/bare/app" "$work/tree"
export XDG_RUNTIME_DIR="$work/run"
private_app "$hollowmere"

# /p WINDOW: a child at the window's corner, as large as it, showing the picture.
read -r pane_pid pane < <(start_pane)
pids+=("$pane_pid")
check "the pane window exists" test -n "$pane"
before=$(children "$pane")
"$work/app/hollowmere" /p "$((pane))" >"$work/out" 2>&1 &
saver=$!
pids+=("$saver")
child=""
for _ in $(seq 1 100); do
    child=$(comm -13 <(echo "$before" | sort) <(children "$pane" | sort) | head -1)
    [ -n "$child" ] && break
    sleep 0.1
done
check "a child window was made" test -n "$child"
if [ -n "$child" ]; then
    geometry=$(xwininfo -id "$child" | awk '/Relative upper-left X/ {x=$NF} /Relative upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    # As large as the pane's outer rectangle, its border included.
    outer=$(xwininfo -id "$pane" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} /Border width:/ {b=$NF} END {print "0 0", w + 2 * b, h + 2 * b}')
    check "the child covers the pane ($geometry, want $outer)" test "$geometry" = "$outer"
    # The picture, not the plain background: many colours, none of them dominant grey.
    colours=0
    for _ in $(seq 1 50); do
        import -window "$child" "$work/shot.png" 2>/dev/null
        colours=$(convert "$work/shot.png" -format "%k" info: 2>/dev/null || echo 0)
        [ "$colours" -gt 50 ] && break
        sleep 0.1
    done
    check "the child shows the splash picture ($colours colours)" test "$colours" -gt 50
fi
kill "$pane_pid"
status=124
for _ in $(seq 1 100); do
    if ! kill -0 "$saver" 2>/dev/null; then wait "$saver"; status=$?; break; fi
    sleep 0.1
done
check "the preview ends with its pane, exit 0 (got $status)" test "$status" -eq 0
check "the preview says nothing" test ! -s "$work/out"

# Without the splash picture in the archive the window is refused: the
# program ends at once and quietly.
printf 'x' > "$work/tree/other.txt"
"$hmpack" pack "$work/tree" "$work/bare/app/resource.dat" >/dev/null
cp "$hollowmere" "$work/bare/app/hollowmere"
read -r pane_pid pane < <(start_pane)
pids+=("$pane_pid")
before=$(children "$pane")
out=$(timeout 10 "$work/bare/app/hollowmere" /p "$((pane))" 2>&1)
code=$?
check "no splash: exit 0 (got $code)" test "$code" -eq 0
check "no splash: nothing said" test -z "$out"
check "no splash: no child" test "$(children "$pane")" = "$before"

# /p alone names no window: an orderly end.
out=$(timeout 10 "$work/app/hollowmere" /p 2>&1)
code=$?
check "/p alone exits 0 (got $code)" test "$code" -eq 0
check "/p alone says nothing" test -z "$out"
# A number that names no window: the same.
out=$(timeout 10 "$work/app/hollowmere" /p 1 2>&1)
code=$?
check "/p of no window exits 0 (got $code)" test "$code" -eq 0
check "/p of no window says nothing" test -z "$out"

summary preview
