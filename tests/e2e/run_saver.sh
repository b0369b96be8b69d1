#!/usr/bin/env bash
# The full-screen screensaver as a user meets it, under a private X server:
# the splash, the scene, the ways it ends, the single instance and the scene
# rotation. Usage: run_saver.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
own_x_server "-noreset" "$0" "$@"
hollowmere=$1
hmpack=$2
work=$(mktemp -d)
trap 'pkill -P $$ 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/run"
private_app "$hollowmere"
backgrounds "$hmpack" "$work/app/resource.dat"
export XDG_RUNTIME_DIR="$work/run"
# The user's own settings file: private to the test, never the real user's.
export XDG_CONFIG_HOME="$work/config"
user_settings="$work/config/hollowmere/settings.xml"
settings() {
    cat > "$work/app/settings.xml" <<XML
<?xml version="1.0" ?>
<duskmoore>
  <videomode value="0"><mode width="1024" height="768" colordepth="32"/></videomode>
  <scene><index value="$1" last="$2"/><clouds value="1"/><sound value="0"/><rain value="0"/><bats value="20"/></scene>
</duskmoore>
XML
}
# Starts the screensaver in the background; sets pid.
start() {
    "$work/app/hollowmere" /s > "$work/out.txt" 2>&1 &
    pid=$!
}
# Waits up to $1 seconds for the screensaver to end; prints its run time.
wait_end() {
    local limit=$1 t=0
    while kill -0 "$pid" 2>/dev/null && [ "$t" -lt $((limit * 10)) ]; do sleep 0.1; t=$((t + 1)); done
    if kill -0 "$pid" 2>/dev/null; then return 1; fi
    wait "$pid"
}

# The graveyard: splash while loading, then the scene; a key ends it. The
# pointer stays where the user left it, during the run and after.
pointer() { xdotool getmouselocation | cut -d' ' -f1-2; }
settings 2 0
xdotool mousemove 137 211
pointer_before=$(pointer)
start
# Waits (up to 30 s, for a slow machine) until the region is brighter than
# the level; leaves the screenshot in $2.
shot_until() {
    local region=$1 file=$2 level=$3
    for _ in $(seq 1 60); do
        import -window root "$file"
        above "$(brightness "$file" "$region")" "$level" && return 0
        sleep 0.5
    done
    return 1
}
check "the splash appears in the middle" shot_until 600x420+212+174 "$work/splash.png" 0.05
check "around the splash is black" test "$(brightness "$work/splash.png" 150x700+0+30)" = 0
check "the scene then covers the screen" shot_until 150x700+0+30 "$work/scene.png" 0.02
sleep 1
import -window root "$work/scene.png"
shown=$(scene_of "$work/scene.png")
check "the graveyard is what shows ($shown)" test "$shown" = graveyard
check "the pointer stays where it was during the run ($(pointer))" test "$(pointer)" = "$pointer_before"
second_start=$(date +%s%N)
"$work/app/hollowmere" /s
second_code=$?
second_ms=$(( ($(date +%s%N) - second_start) / 1000000 ))
check "a second instance exits 0" test "$second_code" -eq 0
check "a second instance ends at once" test "$second_ms" -lt 2000
xdotool key a
key_time=$(date +%s%N)
wait_end 30
code=$?
elapsed=$(( ($(date +%s%N) - key_time) / 1000000 ))
check "a key ends the run with 0" test "$code" -eq 0
check "the exit sequence takes about 2.8 s ($elapsed ms)" test "$elapsed" -ge 2000 -a "$elapsed" -le 15000
check "the pointer is where it was after the run ($(pointer))" test "$(pointer)" = "$pointer_before"
check "a normal end says nothing" test ! -s "$work/out.txt"

# A mouse move of 3 px changes nothing; one of 20 px ends the run.
settings 3 0
xdotool mousemove 500 400
start
sleep 5
xdotool mousemove 503 400
sleep 3.5
check "a 3 px move keeps it running" kill -0 "$pid"
xdotool mousemove 523 400
wait_end 30
check "a 20 px move ends it with 0" test $? -eq 0

# Rotation: file numbers 1, 2, 3 in turn, written back as "last" into the
# user's own file, which starts from the installation folder's.
lasts=""
shown=""
for run in 1 2 3; do
    [ "$run" -eq 1 ] && settings 0 0
    start
    shot_until 150x700+0+30 "$work/rotation$run.png" 0.02
    sleep 1
    import -window root "$work/rotation$run.png"
    shown="$shown $(scene_of "$work/rotation$run.png")"
    xdotool key a
    wait_end 30
    lasts="$lasts$(grep -o 'last="[0-9]*"' "$user_settings" | tr -dc 0-9)"
done
check "rotation advances last 1, 2, 3 ($lasts)" test "$lasts" = "123"
check "rotation shows the crypt, the graveyard, the witch's house ($shown)" \
    test "$shown" = " crypt graveyard witch-house"
check "the installation folder's file is left as it was" grep -q 'last="0"' "$work/app/settings.xml"
# The runs below read the installation folder's file again.
rm -f "$user_settings"

# Options on the command line override the file for one run and are never
# written: the graveyard instead of the file's crypt.
settings 1 0
cp "$work/app/settings.xml" "$work/settings-before.xml"
"$work/app/hollowmere" --scene graveyard --no-clouds /s > "$work/out.txt" 2>&1 &
pid=$!
shot_until 150x700+0+30 "$work/override.png" 0.02
sleep 1
import -window root "$work/override.png"
shown=$(scene_of "$work/override.png")
check "--scene graveyard overrides the file's crypt ($shown)" test "$shown" = graveyard
xdotool key a
wait_end 30
check "a run with options ends with 0" test $? -eq 0
check "the options are not written to a user file" test ! -e "$user_settings"
check "nor to the installation folder's" cmp -s "$work/app/settings.xml" "$work/settings-before.xml"

# With sound on, what would be heard goes to OpenAL's wave writer: the wind
# and an animal call start on the first frame, the exit sound on the key.
settings 2 0
sed -i 's|<sound value="0"/>|<sound value="1"/>|' "$work/app/settings.xml"
printf '[wave]\nfile=%s\n' "$work/heard.wav" > "$work/alsoft.conf"
ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/alsoft.conf" "$work/app/hollowmere" /s > "$work/out.txt" 2>&1 &
pid=$!
sleep 6
xdotool key a
wait_end 30
check "a run with sound ends with 0" test $? -eq 0
peak=$(od -An -t d2 -v -j 44 "$work/heard.wav" 2>/dev/null |
       awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }')
check "the run was heard (peak $peak)" test "$peak" -gt 1000

# A video mode that cannot be had ends the run through the device set-up's
# failure path, with exit code 1 and one line on stderr that names it (a
# window that large cannot even be made, so 100000 x 100000 fails a step
# earlier than the display mode); the log keeps the detail.
mode_row() {  # mode_row WIDTH HEIGHT DEPTH WORDS
    sed -i "s|<mode [^/]*/>|<mode width=\"$1\" height=\"$2\" colordepth=\"$3\"/>|" "$work/app/settings.xml"
    HOLLOWMERE_LOG="$work/mode.log" timeout 20 "$work/app/hollowmere" /s > "$work/mode.out" 2> "$work/mode.err"
    code=$?
    check "mode $1x$2x$3: exit code 1 ($code)" test "$code" -eq 1
    check "mode $1x$2x$3: one line on stderr" test "$(wc -l < "$work/mode.err")" -eq 1
    check "mode $1x$2x$3: the line says '$4' ($(cat "$work/mode.err"))" grep -q "^hollowmere: .*$4" "$work/mode.err"
    check "mode $1x$2x$3: the log has the failed device set-up" \
        grep -q "ERROR: while device initializing process" "$work/mode.log"
    rm -f "$work/mode.log"
}
mode_row 0 0 32 "video mode 0x0"
mode_row 100000 100000 32 "window of 100000x100000"
mode_row -640 480 32 "video mode -640x480"
mode_row 1024 768 8 "depth must be 16, 24 or 32"

# A depth of 24, what many settings files name, is drawn as 32 bits.
settings 1 0
sed -i 's|colordepth="32"|colordepth="24"|' "$work/app/settings.xml"
start
check "colordepth 24: the scene covers the screen" shot_until 150x700+0+30 "$work/depth24.png" 0.02
xdotool key a
wait_end 30
check "colordepth 24: a key ends the run with 0" test $? -eq 0
check "colordepth 24: nothing on stderr" test ! -s "$work/out.txt"

# Start-up failures of the archive, full screen and in another program's
# window (--root): exit code 1 and one line on stderr that says what failed.
mkdir -p "$work/broken"
cp "$hollowmere" "$work/broken/hollowmere"
cp "$work/app/settings.xml" "$work/broken/settings.xml"
# An archive without the crypt, which is the scene the settings choose.
mkdir -p "$work/unpacked"
"$hmpack" list "$work/app/resource.dat" | while read -r entry _; do
    mkdir -p "$work/unpacked/$(dirname "$entry")"
    "$hmpack" cat "$work/app/resource.dat" "$entry" > "$work/unpacked/$entry"
done
rm "$work/unpacked/scene03/crypt.dds"
"$hmpack" pack "$work/unpacked" "$work/without-crypt.dat" > /dev/null
sed -i 's|colordepth="24"|colordepth="32"|' "$work/broken/settings.xml"
archive_row() {  # archive_row NAME WORDS SETUP: SETUP puts the archive in place before each run
    local name=$1 words=$2 setup=$3 code
    for args in /s --root; do
        rm -rf "$work/broken/resource.dat"
        $setup
        HOLLOWMERE_LOG="$work/broken.log" timeout 30 "$work/broken/hollowmere" $args \
            > "$work/broken.out" 2> "$work/broken.err"
        code=$?
        check "$name, $args: exit code 1 ($code)" test "$code" -eq 1
        check "$name, $args: one line on stderr" test "$(wc -l < "$work/broken.err")" -eq 1
        check "$name, $args: the line says '$words' ($(cat "$work/broken.err"))" \
            grep -q "^hollowmere: .*$words" "$work/broken.err"
        check "$name, $args: no loss of focus in the log" bash -c "! grep -q 'EXIT: Focus is lost' '$work/broken.log'"
        rm -f "$work/broken.log"
    done
}
# (A failed open leaves an empty file where there was none.)
archive_row "no archive" "resource.dat is missing" true
archive_row "an empty archive" "cannot read the asset archive" "touch $work/broken/resource.dat"
# A folder in its place cannot be read, even by root.
archive_row "a folder for an archive" "cannot read the asset archive" "mkdir $work/broken/resource.dat"
unreadable() {
    cp "$work/app/resource.dat" "$work/broken/resource.dat"
    chmod 000 "$work/broken/resource.dat"
}
if [ "$(id -u)" -ne 0 ]; then
    archive_row "an archive without read permission" "cannot read the asset archive" unreadable
fi
archive_row "an asset missing" "resource.dat has no Scene03/crypt.dds" \
    "cp $work/without-crypt.dat $work/broken/resource.dat"
HOLLOWMERE_LOG="$work/broken.log" timeout 30 "$work/broken/hollowmere" /s 2>/dev/null
check "an asset missing: the log names it" grep -qx "Scene03/crypt.dds" "$work/broken.log"

summary run_saver
