#!/usr/bin/env bash
# resource.dat cut short or rewritten in place while the screensaver starts or
# runs ("cp new.dat resource.dat" truncates the file first, and so does
# "truncate"): the run goes on with the archive as it was when it opened, and
# a key ends it as usual. Before it opens, a cut archive is a clean failure,
# never a crash. Usage: archive_cut.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
own_x_server "-noreset" "$0" "$@"
hollowmere=$1
work=$(mktemp -d)
trap 'pkill -P $$ 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/run"
size=$(stat -c %s "$(dirname "$hollowmere")/resource.dat")
head -c 4096 "$(dirname "$hollowmere")/resource.dat" >"$work/small.dat"

# Sets up a fresh installation folder: the program, its archive, the graveyard.
install() {
    rm -rf "$work/app" "$work/config"
    private_app "$hollowmere"
    cat >"$work/app/settings.xml" <<XML
<?xml version="1.0" ?>
<duskmoore>
  <videomode value="0"><mode width="800" height="600" colordepth="32"/></videomode>
  <scene><index value="2" last="0"/><clouds value="1"/><sound value="0"/><rain value="1"/><bats value="20"/></scene>
</duskmoore>
XML
}
# How the file is changed: cut to half, cut to nothing, or a small file
# copied over it in place.
change() {
    case $1 in
    half) truncate -s $((size / 2)) "$work/app/resource.dat" ;;
    empty) truncate -s 0 "$work/app/resource.dat" ;;
    copied) cp "$work/small.dat" "$work/app/resource.dat" ;;
    esac
}
running() { kill -0 "$pid" 2>/dev/null; }
# Waits up to $1 seconds for the run to end; sets code.
wait_end() {
    local t=0
    while kill -0 "$pid" 2>/dev/null && [ "$t" -lt $(($1 * 10)) ]; do sleep 0.1; t=$((t + 1)); done
    if kill -0 "$pid" 2>/dev/null; then
        code=timeout
        return 1
    fi
    wait "$pid"
    code=$?
}

# After the archive is open: while the assets load (the splash is up for three
# seconds after them) and while the scene runs.
while IFS='|' read -r name delay how; do
    install
    HOLLOWMERE_LOG="$work/log.txt" "$work/app/hollowmere" /s >"$work/out.txt" 2>&1 &
    pid=$!
    sleep "$delay"
    change "$how"
    sleep 5
    check "$name: still running" running
    check "$name: every asset was loaded" test "$(grep -c "Can't load" "$work/log.txt" 2>/dev/null)" = 0
    xdotool key a
    wait_end 30
    check "$name: a key ends it with 0 (exit $code)" test "$code" = 0
done <<CASES
cut to half while loading|0.4|half
cut to nothing while loading|0.8|empty
copied over while loading|1.2|copied
cut to half while the scene runs|6|half
copied over while the scene runs|6|copied
CASES

ended_cleanly() { [ "$code" != timeout ] && [ "$code" -lt 128 ]; }
# Before it opens: the damage is found, the run ends by itself, no signal.
while IFS='|' read -r name how; do
    install
    change "$how"
    "$work/app/hollowmere" /s >"$work/out.txt" 2>&1 &
    pid=$!
    wait_end 30
    check "$name: ends by itself without a crash (exit $code)" ended_cleanly
done <<CASES
cut to half before the start|half
copied over before the start|copied
CASES

summary archive_cut
