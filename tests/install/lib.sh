# shellcheck shell=bash
# Shared by the installation tests, over the checks every shell test shares:
# waiting for the scene and for the program's end. Sourced, not run; expects $work.
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
# Waits (up to 30 s, for a slow machine) until the scene covers the screen:
# the splash is a picture in the middle with black around it, so a lit band
# at the left edge means the scene is up. Leaves the screenshot in $1.
scene_up() {
    for _ in $(seq 1 60); do
        import -window root "$1"
        above "$(brightness "$1" 150x700+0+30)" 0.02 && return 0
        sleep 0.5
    done
    return 1
}
# Waits up to $2 seconds for process $1 to end; its exit code then.
wait_end() {
    local t=0
    while kill -0 "$1" 2>/dev/null && [ "$t" -lt $(($2 * 10)) ]; do sleep 0.1; t=$((t + 1)); done
    if kill -0 "$1" 2>/dev/null; then return 124; fi
    wait "$1"
}
# A log without a single failure (a missing asset is one).
clean_log() { test -f "$1" && ! grep -q "ERROR\|EXCEPTION\|Can't load" "$1"; }
