#!/usr/bin/env bash
# The snapshot tool as a user runs it: refused command lines, a missing
# archive, an archive without an asset, an unwritable output, one real
# picture in a 16-bit mode, and several runs sharing one X server (which
# is 1024x768) in modes of other shapes and larger than its screen.
# Usage: snapshot.sh SNAPSHOT HMPACK (under an X server: xvfb-run).
set -u
snapshot=$1
hmpack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
# Runs the tool; sets code and leaves its standard error in $work/err.
run() {
    "$snapshot" "$@" > "$work/out" 2> "$work/err"
    code=$?
}
says() { grep -q -- "$1" "$work/err"; }

while IFS='|' read -r name args; do
    # shellcheck disable=SC2086
    run $args
    check "$name: exit 2" test "$code" -eq 2
    check "$name: says what is wrong" says "snapshot:"
    check "$name: writes no picture" test ! -e "$work/bad.png"
done <<CASES
no arguments|
an unknown scene|--scene 4 --time 10 -o $work/bad.png
a depth the display refuses|--scene 1 --time 10 --mode 640x480x24 -o $work/bad.png
clouds that are neither on nor off|--scene 1 --time 10 --clouds 2 -o $work/bad.png
an unknown option|--scene 1 --time 10 --speed 2 -o $work/bad.png
no output|--scene 1 --time 10
CASES

run --help
check "help: exit 0" test "$code" -eq 0
check "help: shows the usage" grep -q -- "--exit-at" "$work/out"

# Mapping a missing archive would create it empty: the tool must not.
run --scene 1 --time 0 --resources "$work/none.dat" -o "$work/bad.png"
check "missing archive: exit 1" test "$code" -eq 1
check "missing archive: named" says "none.dat"
check "missing archive: not created" test ! -e "$work/none.dat"

# An archive that lacks what the program loads: the failure names the entry.
archive=$(dirname "$snapshot")/resource.dat
while IFS='|' read -r name entries message; do
    rm -rf "$work/pack"
    mkdir -p "$work/pack"
    for entry in $entries; do "$hmpack" cat "$archive" "$entry" > "$work/pack/$entry"; done
    "$hmpack" pack "$work/pack" "$work/lacking.dat"
    run --scene 1 --time 0 --resources "$work/lacking.dat" -o "$work/bad.png"
    check "$name: exit 1" test "$code" -eq 1
    check "$name: names it ($(grep "Can't" "$work/err" | head -1))" says "$message"
    check "$name: writes no picture" test ! -e "$work/bad.png"
done <<CASES
no bat meshes|splash.jpg|Can't load mesh: bat_frame00.x
no splash|bat_frame00.x bat_frame01.x bat_frame02.x|Can't load texture: splash.jpg
CASES

# (root writes anywhere, so only others can see this refused)
if [ "$(id -u)" != 0 ]; then
    mkdir "$work/readonly"
    chmod 555 "$work/readonly"
    run --scene 2 --time 0 --mode 640x480x32 --bats 0 -o "$work/readonly/x.png"
    check "unwritable output: exit 1" test "$code" -eq 1
    check "unwritable output: said" says "cannot create"
fi

# The smallest mode the program's centred 640 x 480 splash fits in.
run --scene 1 --time 60 --mode 640x480x16 --bats 0 -o "$work/shot.png"
check "picture: exit 0 ($(cat "$work/err"))" test "$code" -eq 0
check "picture: a 640x480 PNG" test "$(identify -format '%m %wx%h' "$work/shot.png" 2>/dev/null)" = "PNG 640x480"
mean=$(convert "$work/shot.png" -colorspace gray -format "%[fx:mean]" info: 2>/dev/null)
check "picture: not black ($mean)" awk -v m="${mean:-0}" 'BEGIN { exit !(m > 0.05) }'
# The same seed and time give the same picture, byte for byte.
run --scene 1 --time 60 --mode 640x480x16 --bats 0 -o "$work/again.png"
check "picture again: exit 0" test "$code" -eq 0
check "picture again: identical" cmp -s "$work/shot.png" "$work/again.png"
check "picture: no settings left behind" test -z "$(ls "$(dirname "$snapshot")" | grep -x settings.xml)"

# Runs at once on one server each give the picture they give alone: none
# takes another's focus to mean the end, and each window keeps its mode's
# size whatever the screen's. Each case runs twice in the crowd. The picture
# is the mode's size but where the mode is wider than the widest painting
# (about 2.4:1, 2593 across at 1080): there it stops.
cases=(
    "--scene 1 --time 3000 --seed 7 --bats 30"
    "--scene 2 --time 1500 --seed 3 --mode 2560x1080x32"
    "--scene 3 --time 1200 --seed 5 --mode 3840x1080x32 --rain 1"
    "--scene 1 --exit-at 500 --time 900 --seed 9 --mode 1280x1024x32"
)
sizes=(1024x768 2560x1080 2593x1080 1280x1024)
for i in "${!cases[@]}"; do
    # shellcheck disable=SC2086
    run ${cases[i]} -o "$work/alone$i.png"
    check "alone ${cases[i]}: exit 0 ($(cat "$work/err"))" test "$code" -eq 0
    check "alone ${cases[i]}: ${sizes[i]}" test "$(identify -format '%wx%h' "$work/alone$i.png" 2>/dev/null)" = "${sizes[i]}"
done
pids=()
for copy in a b; do
    for i in "${!cases[@]}"; do
        # shellcheck disable=SC2086
        "$snapshot" ${cases[i]} -o "$work/crowd$i$copy.png" 2> "$work/crowd$i$copy.err" &
        pids+=($!)
    done
done
crowdCodes=()
for pid in "${pids[@]}"; do
    wait "$pid"
    crowdCodes+=($?)
done
n=0
for copy in a b; do
    for i in "${!cases[@]}"; do
        check "in a crowd ($copy) ${cases[i]}: exit 0 ($(cat "$work/crowd$i$copy.err"))" test "${crowdCodes[n]}" -eq 0
        check "in a crowd ($copy) ${cases[i]}: the lone run's picture" \
            test "$(md5sum < "$work/crowd$i$copy.png" 2>/dev/null)" = "$(md5sum < "$work/alone$i.png")"
        n=$((n + 1))
    done
done

summary snapshot
