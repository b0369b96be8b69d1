#!/usr/bin/env bash
# The program's run modes as a screensaver host starts them.
# Usage: modes.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
hollowmere=$1
helper=$3
work=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

# A private copy of the program, so its folder is the installation folder.
mkdir -p "$work/app" "$work/run"
cp "$hollowmere" "$work/app/hollowmere"
export XDG_RUNTIME_DIR="$work/run"
export HOLLOWMERE_LOG=stderr

# Modes without an action end at once, silently, touching nothing.
for switch in /t "/a 1234" /m -T; do
    out=$(cd "$work" && timeout 10 "$work/app/hollowmere" $switch 2>&1)
    code=$?
    check "$switch exits 0" test "$code" -eq 0
    check "$switch says nothing" test -z "$out"
done
check "no archive was opened" test ! -e "$work/app/resource.dat"

# /c starts settings.dat from the installation folder, without a shell.
cat > "$work/app/settings.dat" <<'SCRIPT'
#!/bin/sh
echo "$0" > "$(dirname "$0")/editor-started"
SCRIPT
chmod +x "$work/app/settings.dat"
timeout 10 "$work/app/hollowmere" /c:1234
check "/c exits 0" test $? -eq 0
for _ in $(seq 1 100); do [ -s "$work/app/editor-started" ] && break; sleep 0.1; done
check "/c started the editor" test -s "$work/app/editor-started"

# With no display at all a run fails, and says what failed in one line on
# stderr (the log, when asked for, keeps the detail); so does a hack. The
# archive is there, so the display is the first thing missing.
cp "$(dirname "$hollowmere")/resource.dat" "$work/app/resource.dat"
for args in /s --root; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u HOLLOWMERE_LOG timeout 20 "$work/app/hollowmere" $args \
        >"$work/out.txt" 2>"$work/err.txt"
    code=$?
    check "$args without a display: exit code 1 ($code)" test "$code" -eq 1
    check "$args without a display: one line on stderr" test "$(wc -l < "$work/err.txt")" -eq 1
    check "$args without a display: the line says so" grep -q "^hollowmere: no X display" "$work/err.txt"
    check "$args without a display: nothing on stdout" test ! -s "$work/out.txt"
done
env -u DISPLAY -u WAYLAND_DISPLAY HOLLOWMERE_LOG="$work/run.log" timeout 20 "$work/app/hollowmere" /s 2>/dev/null
check "/s without a display: the log has the detail" grep -q "ERROR: can't create Direct Draw object" "$work/run.log"

# While another full-screen instance holds the guard, /s ends at once, silently.
exec 3> >("$helper" guard "$work/run" Mutex_Vasksaver > "$work/guard.out")
for _ in $(seq 1 100); do [ -s "$work/guard.out" ] && break; sleep 0.1; done
check "the first instance holds the guard" grep -qx created "$work/guard.out"
out=$(env -u DISPLAY timeout 10 "$work/app/hollowmere" /s 2>&1)
code=$?
check "second /s exits 0" test "$code" -eq 0
check "second /s does nothing" test -z "$out"
exec 3>&-

summary modes
