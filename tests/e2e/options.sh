#!/usr/bin/env bash
# The long options as a user types them at a terminal: --help and --version
# answer on standard output, a bad option is named on standard error with the
# usage, and the exit code tells them apart. None of them needs a display.
# Usage: options.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
hollowmere=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
export XDG_RUNTIME_DIR="$work"
export XDG_CONFIG_HOME="$work/config"
run() {  # run ARGS...: sets code, out, err
    env -u DISPLAY timeout 10 "$hollowmere" "$@" > "$work/out" 2> "$work/err"
    code=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

run --help
check "--help exits 0" test "$code" -eq 0
check "--help says nothing on stderr" test -z "$err"
for option in /s /p /c --root --window-id --scene --clouds --no-clouds --rain --no-rain --sound --no-sound \
    --bats --fps --mode --help --version; do
    check "--help lists $option" grep -qE "^ +$option( |$)" "$work/out"
done
usage=$out

run --version
check "--version exits 0" test "$code" -eq 0
check "--version prints the name and version ($out)" grep -qxE 'hollowmere [0-9]+\.[0-9]+\.[0-9]+' "$work/out"
check "--version prints one line" test "$(wc -l < "$work/out")" -eq 1

while IFS='|' read -r arguments line; do
    # shellcheck disable=SC2086
    run $arguments
    check "$arguments exits 1" test "$code" -eq 1
    check "$arguments names the problem" test "$(head -n 1 "$work/err")" = "hollowmere: $line"
    check "$arguments shows the usage after it" test "$(tail -n +2 "$work/err")" = "$usage"
    check "$arguments prints nothing on stdout" test -z "$out"
done <<'CASES'
--foo|unknown option '--foo'
--bats 200|--bats wants a whole number from 0 to 100, not '200'
--fps -5|--fps wants a whole number from 0 to 1000, not '-5'
--scene=attic /s|--scene wants rotate, crypt, graveyard or witch-house, not 'attic'
--mode 1024x768x24|--mode wants WIDTHxHEIGHT or WIDTHxHEIGHTxDEPTH (sizes 1 to 16384, depth 16 or 32), not '1024x768x24'
--no-rain=1|--no-rain takes no value, not '1'
--mode|--mode wants a value
CASES
check "nothing was written for the user" test ! -e "$work/config"

summary options
