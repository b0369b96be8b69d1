#!/usr/bin/env bash
# The settings dialog as a user meets it: `hollowmere /c` opens it through
# settings.dat in the installation folder; its pane runs the screensaver; the
# keyboard changes the choices; Save writes them, Cancel and a closed or
# killed dialog write nothing and leave no screensaver behind.
# Usage: dialog.sh HOLLOWMERE HOLLOWMERE_SETTINGS HMPACK
set -u
if [ -z "${HM_EDITOR_XVFB:-}" ]; then
    HM_EDITOR_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
hollowmere=$1
editor=$2
hmpack=$3
work=$(mktemp -d)
started=()
cleanup() {
    local p
    for p in "${started[@]}"; do kill -9 "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source-path=SCRIPTDIR source=../../tests/support/checks.sh
source "$(dirname "$0")/../../tests/support/checks.sh"

# An installation folder of its own: the two programs, the link that /c
# starts, the archive and the installed defaults.
app=$work/app
mkdir -p "$app" "$work/home" "$work/run"
cp "$hollowmere" "$app/hollowmere"
cp "$editor" "$app/hollowmere-settings"
ln -s hollowmere-settings "$app/settings.dat"
cp "$(dirname "$hollowmere")/resource.dat" "$app/resource.dat"
cat > "$app/settings.xml" <<XML
<?xml version="1.0" ?>
<duskmoore>
    <videomode value="0"><mode width="800" height="600" colordepth="32" /></videomode>
    <scene><index value="1" last="0" /><clouds value="1" /><sound value="0" /><rain value="1" /><bats value="12" /></scene>
</duskmoore>
XML
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" NO_AT_BRIDGE=1
unset XDG_CONFIG_HOME XSCREENSAVER_WINDOW
user=$HOME/.config/hollowmere/settings.xml
backgrounds "$hmpack" "$app/resource.dat"

xpath() { xmllint --xpath "string($2)" "$1" 2>/dev/null; }

# Starts the dialog as the screensaver's /c does; sets dialog (its window),
# dialog_pid and opened_ms (how long until its window was there).
open_dialog() {
    local start
    dialog="" dialog_pid=""
    start=$(now_ms)
    "$app/hollowmere" /c > "$work/c.out" 2>&1
    for _ in $(seq 1 200); do
        dialog=$(xdotool search --name '^Hollowmere settings$' 2>/dev/null | head -n 1)
        [ -n "$dialog" ] && break
        sleep 0.05
    done
    opened_ms=$(($(now_ms) - start))
    [ -n "$dialog" ] || return 1
    dialog_pid=$(xdotool getwindowpid "$dialog" 2>/dev/null)
    started+=("$dialog_pid")
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    return 0
}
# The screensaver running in the pane now (empty when none).
preview_pid() { pgrep -P "$dialog_pid" -x hollowmere | head -n 1; }
# Waits up to 20 s for a preview other than $1; sets preview.
new_preview() {
    for _ in $(seq 1 100); do
        preview=$(preview_pid)
        [ -n "$preview" ] && [ "$preview" != "${1:-}" ] && started+=("$preview") && return 0
        sleep 0.2
    done
    return 1
}
# The pane's picture on screen, as WxH+X+Y of the screensaver's window (not
# its GL context's own, which is never shown and 1x1).
pane_region() {
    local id
    id=$(xwininfo -tree -id "$dialog" 2>/dev/null | awk '/"Hollowmere"/ && !/  1x1\+/ {print $1; exit}')
    [ -n "$id" ] || return 1
    xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}
# Waits until the pane shows scene $1 and moves between two shots. Up to
# two minutes: the screensaver runs at idle priority, and on a busy machine
# it starts and draws only when nothing else wants the processor.
pane_shows() {
    local region
    for _ in $(seq 1 40); do
        region=$(pane_region) || { sleep 1; continue; }
        import -window root "$work/p1.png"
        sleep 1.5
        import -window root "$work/p2.png"
        if above "$(brightness "$work/p2.png" "$region")" 0.02 && [ "$(scene_of "$work/p2.png" "$region")" = "$1" ]; then
            moved=$(compare -metric AE \( "$work/p1.png" -crop "$region" +repage \) \
                \( "$work/p2.png" -crop "$region" +repage \) null: 2>&1)
            above "$moved" 100 && return 0
        fi
        sleep 0.3
    done
    echo "the pane ($(pane_region)) shows $(scene_of "$work/p2.png" "${region:-1x1+0+0}"), moved ${moved:-0} pixels"
    return 1
}
# Waits up to $2 s for process $1 to end.
gone_within() {
    for _ in $(seq 1 $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}
# Keys to the dialog (without a window manager the focus is given by hand,
# and it is lost when a full-screen window goes).
key() { xdotool windowfocus --sync "$dialog" 2>/dev/null; xdotool key --clearmodifiers "$@"; }
# Whether the preview $1 runs with the option $2 (e.g. "--scene crypt").
runs_with() { tr '\0' ' ' < "/proc/$1/cmdline" | grep -q -- " $2 "; }

# Opened by /c with no file of the user's: the installed defaults (the
# crypt), the preview animating in the pane.
check "the dialog opens from 'hollowmere /c'" open_dialog
check "within 3 s (took $opened_ms ms)" test "$opened_ms" -le 3000
check "/c says nothing" test ! -s "$work/c.out"
check "the pane runs the screensaver" new_preview
first=$preview
check "the pane animates the crypt" pane_shows crypt

# The keyboard: Alt+G picks the graveyard; the pane restarts with it.
key alt+g
check "a new choice restarts the preview" new_preview "$first"
check "the old preview has ended" gone_within "$first" 10
check "it shows the graveyard" runs_with "$preview" "--scene graveyard"
check "the pane animates the graveyard" pane_shows graveyard
# Several changes in a row restart it once, after the last.
# (A preview asked to end stays listed until the dialog reaps it, so a
# restart per change would show as several.)
second=$preview
key --delay 0 alt+l alt+l alt+l
seen=""
for _ in $(seq 1 40); do
    for p in $(pgrep -P "$dialog_pid" -x hollowmere); do
        [ "$p" = "$second" ] || case " $seen " in *" $p "*) ;; *) seen="$seen $p" ;; esac
    done
    sleep 0.05
done
started+=($seen)
check "three quick changes restart it once (new:$seen)" test "$(wc -w <<< "$seen")" -eq 1
check "the preview before them has ended" gone_within "$second" 10
# The video mode from the keyboard: the list's next entry, 800 x 600 at 16 bits.
preview=$(preview_pid)
key alt+v Down
check "another mode restarts the preview" new_preview "$preview"
check "it runs at 800x600x16" runs_with "$preview" "--mode 800x600x16"
# The frame-rate cap: typed into its field, taken when the field is left.
preview=$(preview_pid)
key alt+a ctrl+a
xdotool type --delay 20 24
key Tab
check "a new frame-rate cap restarts the preview" new_preview "$preview"
check "it runs at most 24 frames a second" runs_with "$preview" "--fps 24"
# Filling the screen is on; its check box keeps the mode's own shape.
check "the preview fills the screen's shape" runs_with "$preview" "--fill"
preview=$(preview_pid)
key alt+n
check "keeping the mode's shape restarts the preview" new_preview "$preview"
check "it runs with the mode's own shape" runs_with "$preview" "--no-fill"
key alt+s
check "the dialog ends after Save" gone_within "$dialog_pid" 10
check "no screensaver is left behind after Save" gone_within "$preview" 10
check "Save wrote the user's file" test -f "$user"
check "the file names the graveyard" test "$(xpath "$user" /duskmoore/scene/index/@value)" = 2
check "and clouds off (toggled three times)" test "$(xpath "$user" /duskmoore/scene/clouds/@value)" = 0
check "the rest as it was installed: bats" test "$(xpath "$user" /duskmoore/scene/bats/@value)" = 12
check "the frame-rate cap is written" test "$(xpath "$user" /duskmoore/scene/fps/@value)" = 24
check "the mode's own shape is written" test "$(xpath "$user" /duskmoore/scene/fill/@value)" = 0
check "the mode is added to the file's list and chosen" \
    test "$(xpath "$user" "concat(/duskmoore/videomode/@value,' ',count(/duskmoore/videomode/mode),' ',/duskmoore/videomode/mode[2]/@width,'x',/duskmoore/videomode/mode[2]/@height,'x',/duskmoore/videomode/mode[2]/@colordepth)")" = "1 2 800x600x16"
check "the installed defaults are untouched" grep -q '<index value="1" last="0" />' "$app/settings.xml"

# Cancel (Escape) writes nothing, whatever was chosen.
cp "$user" "$work/saved.xml"
check "the dialog opens again" open_dialog
check "its pane runs" new_preview
key alt+w
check "the witch's house is previewed" new_preview "$preview"
key alt+d
check "Defaults restarts the preview" new_preview "$preview"
check "with the installed crypt" runs_with "$preview" "--scene crypt"
check "and the installed mode" runs_with "$preview" "--mode 800x600x32"
key Escape
check "Escape ends the dialog" gone_within "$dialog_pid" 10
check "no screensaver is left behind after Escape" gone_within "$preview" 10
check "Cancel wrote nothing" cmp -s "$user" "$work/saved.xml"
check "the dialog opens with what was saved" open_dialog
check "its pane runs" new_preview
check "the pane shows the saved graveyard" runs_with "$preview" "--scene graveyard"
check "the pane shows the saved clouds off" runs_with "$preview" "--no-clouds"
key alt+c
check "the Cancel button ends the dialog" gone_within "$dialog_pid" 10
check "no screensaver is left behind after Cancel" gone_within "$preview" 10
check "Cancel wrote nothing" cmp -s "$user" "$work/saved.xml"

# Each in turn: the preview shows the scene that comes next (the crypt after
# none) without moving the turn on in the user's file, which the screensaver
# would do if it were run "in turn" itself.
check "the dialog opens for each in turn" open_dialog
check "its pane runs" new_preview
key alt+t
check "each in turn restarts the preview" new_preview "$preview"
check "with the scene that comes next" runs_with "$preview" "--scene crypt"
check "the pane animates it" pane_shows crypt
key Escape
check "Escape ends the dialog" gone_within "$dialog_pid" 10
check "the preview wrote nothing" cmp -s "$user" "$work/saved.xml"

# Preview full screen: the screensaver itself with the choices, over the
# whole screen, until a key; the pane waits meanwhile and comes back after.
check "the dialog opens for the full-screen preview" open_dialog
check "its pane runs" new_preview
pane_before=$preview
key alt+f
full=""
for _ in $(seq 1 100); do
    # (A preview that has ended but is not reaped yet has no arguments.)
    for p in $(pgrep -P "$dialog_pid" -x hollowmere); do
        runs_with "$p" "--scene" && ! runs_with "$p" "--window-id" && full=$p
    done
    [ -n "$full" ] && break
    sleep 0.2
done
started+=($full)
check "Preview full screen starts the screensaver without a window id" test -n "$full"
check "with the dialog's choices" runs_with "${full:-0}" "--scene graveyard"
check "the pane's preview ends meanwhile" gone_within "$pane_before" 10
lit=""
for _ in $(seq 1 120); do
    import -window root "$work/full.png"
    # Below and beside the dialog the screen is black until the picture covers it.
    if above "$(brightness "$work/full.png" 100x150+920+600)" 0.02; then lit=yes; break; fi
    sleep 1
done
check "the whole screen shows the scene" test -n "$lit"
xdotool key a
check "a key ends the full-screen preview" gone_within "${full:-0}" 30
check "the pane's preview comes back" new_preview "$pane_before"
key Escape
check "Escape ends the dialog" gone_within "$dialog_pid" 10
check "nothing was written" cmp -s "$user" "$work/saved.xml"

# Ended from outside: a stop signal, its X connection cut (the window
# closed under it), and SIGKILL, which leaves no chance to tidy up.
for how in TERM xkill KILL; do
    check "$how: the dialog opens" open_dialog
    check "$how: its pane runs" new_preview
    key alt+y
    sleep 0.5
    case $how in
        xkill) xdotool windowkill "$dialog" ;;
        *) kill -"$how" "$dialog_pid" ;;
    esac
    check "$how: the dialog ends" gone_within "$dialog_pid" 10
    check "$how: no screensaver is left behind" gone_within "$preview" 10
    check "$how: nothing was written" cmp -s "$user" "$work/saved.xml"
done

# A file that does not read: the defaults, and Save asks before replacing it
# and keeps the old one as settings.xml.bak.
printf '<duskmoore><scene><index value="2"' > "$user"
cp "$user" "$work/broken.xml"
check "the dialog opens on a broken file" open_dialog
check "its pane runs" new_preview
check "the pane shows the defaults' crypt" runs_with "$preview" "--scene crypt"
key alt+s
asked=""
for _ in $(seq 1 50); do
    asked=$(xdotool search --all --pid "$dialog_pid" --onlyvisible --name '' 2>/dev/null | grep -vx "$dialog" | head -n 1)
    [ -n "$asked" ] && break
    sleep 0.1
done
check "Save asks first" test -n "$asked"
check "the question leaves the file alone" cmp -s "$user" "$work/broken.xml"
xdotool windowfocus --sync "$asked" 2>/dev/null
xdotool key --window "$asked" --clearmodifiers alt+r
check "the dialog ends after Replace" gone_within "$dialog_pid" 10
check "the broken file is kept as settings.xml.bak" cmp -s "$user.bak" "$work/broken.xml"
check "the new file reads: the crypt" test "$(xpath "$user" /duskmoore/scene/index/@value)" = 1
check "no screensaver is left behind" gone_within "$preview" 10

summary dialog
