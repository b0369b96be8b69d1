#!/usr/bin/env bash
# The names of every window the program makes, as task switchers, window
# lists and `xprop` read them: the title "Hollowmere" and the class
# hollowmere, full screen, as a hack in another program's window and as a
# preview. The program runs from a copy under another file name, so the
# class cannot have come from the file it runs from.
# Usage: window_names.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
own_x_server "" "$0" "$@"
hollowmere=$1
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/app" "$work/home" "$work/run"
cp "$hollowmere" "$work/app/nightshow"
cp "$(dirname "$hollowmere")/resource.dat" "$work/app/resource.dat"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME XSCREENSAVER_WINDOW

# Every window on the server, top level or not.
all_windows() { xwininfo -root -tree | grep -oE '^ *0x[0-9a-f]+' | tr -d ' ' | LC_ALL=C sort; }
# Runs the program with the given arguments until at least $1 windows of
# its own are there (its GL context's hidden one included); they are in
# $work/new, one a line. Sets run_pid.
run_until_windows() {  # run_until_windows COUNT ARGS...
    local count=$1
    shift
    all_windows > "$work/before"
    "$work/app/nightshow" "$@" > "$work/out.txt" 2>&1 &
    run_pid=$!
    pids+=("$run_pid")
    for _ in $(seq 1 100); do
        all_windows | LC_ALL=C comm -13 "$work/before" - > "$work/new"
        [ "$(wc -l < "$work/new")" -ge "$count" ] && return 0
        sleep 0.2
    done
    return 1
}
# Each new window's title and class, as "ID NAME|CLASS" lines.
names_of_new() {
    local id
    while read -r id; do
        echo "$id $(xprop -id "$id" WM_NAME | sed 's/^[^=]*= //')|$(xprop -id "$id" WM_CLASS | sed 's/^[^=]*= //')"
    done < "$work/new"
}
# Every window made since the run began is named ours; $1 says which run.
check_names() {
    local wrong
    names_of_new > "$work/names"
    echo "$1: $(tr '\n' ';' < "$work/names")"
    wrong=$(grep -vF ' "Hollowmere"|"hollowmere", "hollowmere"' "$work/names")
    check "$1: every window is titled Hollowmere, class hollowmere (others: ${wrong//$'\n'/; })" test -z "$wrong"
}
stop_run() {
    kill -TERM "$run_pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$run_pid" 2>/dev/null || break; sleep 0.1; done
    check "$1 ends on TERM" bash -c "! kill -0 $run_pid 2>/dev/null"
}

check "full screen: the picture's window and the GL context's are made" run_until_windows 2 /s
check_names "full screen"
shown=$(xdotool search --onlyvisible --pid "$run_pid" 2>/dev/null | head -n 1)
check "full screen: its shown window is found by the class" \
    bash -c "xdotool search --onlyvisible --class '^hollowmere$' | grep -qx '$shown'"
stop_run "full screen"

# Another program's window, as a screensaver daemon or a dialog lends one.
xclock -geometry 320x240+10+10 > /dev/null 2>&1 &
pids+=($!)
pane=""
for _ in $(seq 1 100); do
    pane=$(xdotool search --onlyvisible --class '^XClock$' 2>/dev/null | head -n 1)
    [ -n "$pane" ] && break
    sleep 0.1
done
check "a pane of another program is there" test -n "$pane"
check "hack: its windows are made inside the pane" run_until_windows 2 --window-id "$pane"
check_names "hack"
inside=$(xwininfo -tree -id "$pane" | grep -oE '^ *0x[0-9a-f]+' | tr -d ' ' | LC_ALL=C sort)
check "hack: they all lie inside the pane" test -z "$(LC_ALL=C comm -23 "$work/new" <(echo "$inside"))"
stop_run "hack"

check "preview: its pane is made" run_until_windows 1 /p "$pane"
check_names "preview"
stop_run "preview"

summary "window names"
