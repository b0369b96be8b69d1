#!/usr/bin/env bash
# Asked to end, the full-screen screensaver ends promptly and cleanly in every
# phase: TERM, INT, HUP and QUIT while it starts, while the splash stands and
# loads, and in the scene; and a key during the splash is answered at once
# instead of after the splash's three seconds.
# Usage: signals.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
own_x_server "-noreset" "$0" "$@"
hollowmere=$1
work=$(mktemp -d)
trap 'pkill -P $$ 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/home" "$work/run"
private_app "$hollowmere"
cat > "$work/app/settings.xml" <<XML
<?xml version="1.0" ?>
<duskmoore>
  <videomode value="0"><mode width="800" height="600" colordepth="32"/></videomode>
  <scene><index value="2" last="0"/><clouds value="1"/><sound value="0"/><rain value="1"/><bats value="12"/></scene>
</duskmoore>
XML
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME

# Starts the screensaver with its log in $work/log; sets pid.
start() {
    rm -f "$work/log"
    HOLLOWMERE_LOG="$work/log" "$work/app/hollowmere" /s >"$work/out" 2>&1 &
    pid=$!
}
# Waits (up to 30 s) for a line of the log.
wait_log() {
    for _ in $(seq 1 3000); do
        grep -qF -- "$1" "$work/log" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.01
    done
    return 1
}
# Waits up to $1 ms for the run to end; sets code and took (ms). False when
# it did not end in time (it is given 10 s more to end before the next run).
wait_end() {
    local start
    start=$(now_ms)
    while kill -0 "$pid" 2>/dev/null && [ $(($(now_ms) - start)) -lt $(($1 + 10000)) ]; do sleep 0.02; done
    took=$(($(now_ms) - start))
    kill -0 "$pid" 2>/dev/null && return 1
    wait "$pid"
    code=$?
    [ "$took" -le "$1" ]
}

# The phases, each marked by the log line that says it has begun.
phases=(
    "start-up|"
    "loading behind the splash|-- Loading Textures"
    "the splash's own seconds|>> Init Device Objects...done"
    "the scene|> ========= Application rendering cycle"
)
for signal in TERM INT HUP QUIT; do
    for phase in "${phases[@]}"; do
        name=${phase%%|*}
        line=${phase#*|}
        start
        if [ -n "$line" ]; then check "$signal: the run reaches $name" wait_log "$line"; else sleep 0.2; fi
        [ "$name" = "the scene" ] && sleep 1
        kill -"$signal" "$pid"
        unset code
        # Promptly: a frame or two, some teardown, on a machine with spare time
        # (the screensaver runs at idle priority, so a busy machine delays it).
        wait_end 1000
        check "$signal during $name ends the run within 1 s ($took ms)" test "$took" -le 1000
        check "$signal during $name: exit code 0 (${code:-none})" test "${code:-1}" -eq 0
        check "$signal during $name: nothing on stderr" test ! -s "$work/out"
        check "$signal during $name: no error in the log" bash -c "! grep -q '^ERROR\\|^EXCEPTION' '$work/log'"
        pkill -KILL -P $$ hollowmere 2>/dev/null
    done
done

# A key while the splash stands: the frames (and with them the exit
# sequence) begin at once, not when the three seconds are over.
start
check "the run reaches the splash's own seconds" wait_log ">> Init Device Objects...done"
pressed=$(now_ms)
xdotool key space
wait_log "> ========= Application rendering cycle"
answered=$(($(now_ms) - pressed))
check "a key during the splash is answered within 1 s ($answered ms), not after 3" test "$answered" -lt 1000
check "and the run ends with its exit sequence" wait_end 15000
check "with exit code 0" test "${code:-1}" -eq 0

summary signals
