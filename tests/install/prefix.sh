#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, not the configured one, then the
# program run from there as XScreenSaver and a user would: the files and
# nothing else, the scene from the installed data and defaults, the hack's
# link, the dialog description and the manual page.
# Usage: prefix.sh BUILD_DIR
set -u
if [ -z "${HM_INSIDE_XVFB:-}" ]; then
    HM_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
build=$1
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# A space in the prefix: the program's own path is quoted on its way to the
# switch parser and the data folder is built from it.
prefix="$work/installed prefix"
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
if [ -f "$configured/share/hollowmere/resource.dat" ]; then
    echo "note: $configured holds an installed resource.dat; a lookup that missed the prefix would not show"
fi
cmake --install "$build" --prefix "$prefix" > "$work/install.txt" 2>&1
check "cmake --install succeeds" test $? -eq 0

# Every file that belongs there, and nothing from the tests or the build tree.
expected="bin/hmmesh
bin/hmpack
bin/hollowmere
bin/hollowmere-settings
libexec/xscreensaver/hollowmere
share/applications/hollowmere-settings.desktop
share/doc/hollowmere/changelog.gz
share/doc/hollowmere/copyright
share/hollowmere/resource.dat
share/hollowmere/settings.dat
share/hollowmere/settings.xml
share/icons/hicolor/128x128/apps/hollowmere.png
share/icons/hicolor/16x16/apps/hollowmere.png
share/icons/hicolor/22x22/apps/hollowmere.png
share/icons/hicolor/24x24/apps/hollowmere.png
share/icons/hicolor/256x256/apps/hollowmere.png
share/icons/hicolor/32x32/apps/hollowmere.png
share/icons/hicolor/48x48/apps/hollowmere.png
share/icons/hicolor/64x64/apps/hollowmere.png
share/icons/hicolor/scalable/apps/hollowmere.svg
share/man/man1/hmmesh.1.gz
share/man/man1/hmpack.1.gz
share/man/man6/hollowmere-settings.6.gz
share/man/man6/hollowmere.6.gz
share/metainfo/METAINFO
share/xscreensaver/config/hollowmere.xml"
# The metainfo file is named by its id, which desktop.sh checks.
installed=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||; s|^share/metainfo/.*\.metainfo\.xml$|share/metainfo/METAINFO|' |
    LC_ALL=C sort)
check "exactly the installed files (got: $(echo $installed))" test "$installed" = "$expected"
check "the program is executable" test -x "$prefix/bin/hollowmere"
check "the hack is a relative link to the program" \
    test "$(readlink "$prefix/libexec/xscreensaver/hollowmere")" = ../../bin/hollowmere
check "the hack's link resolves to the program" test "$prefix/libexec/xscreensaver/hollowmere" -ef "$prefix/bin/hollowmere"
check "settings.dat is a relative link to the settings dialog" \
    test "$(readlink "$prefix/share/hollowmere/settings.dat")" = ../../bin/hollowmere-settings
check "settings.dat resolves to the dialog" test "$prefix/share/hollowmere/settings.dat" -ef "$prefix/bin/hollowmere-settings"
check "resource.dat is the generated one" cmp -s "$prefix/share/hollowmere/resource.dat" "$build/resource.dat"
cp "$prefix/share/hollowmere/settings.xml" "$work/defaults.xml"

# The installed defaults: a screensaver is silent unless asked.
xpath() { xmllint --xpath "string($2)" "$1" 2>/dev/null; }
defaults=$prefix/share/hollowmere/settings.xml
while IFS='|' read -r what path value; do
    check "default $what is $value" test "$(xpath "$defaults" "$path")" = "$value"
done <<CASES
scene|/duskmoore/scene/index/@value|0
clouds|/duskmoore/scene/clouds/@value|1
rain|/duskmoore/scene/rain/@value|1
sound|/duskmoore/scene/sound/@value|0
bats|/duskmoore/scene/bats/@value|12
video mode|concat(/duskmoore/videomode/mode[/duskmoore/videomode/@value + 1]/@width,'x',/duskmoore/videomode/mode[/duskmoore/videomode/@value + 1]/@height,'x',/duskmoore/videomode/mode[/duskmoore/videomode/@value + 1]/@colordepth)|1024x768x32
CASES

# The settings dialog's description: it parses, runs the hack with --root,
# offers every setting, and every choice passes an option, so that what it
# shows is what runs and not whatever the user's settings file says; whatever
# it can pass, the program accepts.
dialog=$prefix/share/xscreensaver/config/hollowmere.xml
check "the dialog description parses" xmllint --noout "$dialog"
check "the dialog names the hack" test "$(xpath "$dialog" /screensaver/@name)" = hollowmere
check "the dialog runs it with --root" test "$(xpath "$dialog" /screensaver/command/@arg)" = --root
check "every choice passes an option (none without: $(xpath "$dialog" "count(//option[not(@arg-set)])"))" \
    test "$(xpath "$dialog" "count(//option[not(@arg-set)])")" = 0
check "no number or check box, which pass nothing at their default" \
    test "$(xpath "$dialog" "count(//number | //boolean)")" = 0
args=$(xmllint --xpath '//@arg-set' "$dialog" | sed 's/^ *arg-set="\(.*\)"$/\1/')
for needed in "--scene rotate" "--scene crypt" "--scene graveyard" "--scene witch-house" --clouds --no-clouds \
        --rain --no-rain --sound --no-sound "--bats 0" "--bats 12" "--bats 100" "--fps 0" "--fps 60" \
        "--mode 1024x768x32" "--mode 1024x768x16" --fill --no-fill; do
    check "the dialog offers $needed" grep -qx -- "$needed" <<< "$args"
done
# A line with no options shows each list's first choice: the installed default.
for select in "scene|--scene rotate" "bats|--bats 12" "fps|--fps 60" "mode|--mode 1024x768x32" "clouds|--clouds" \
        "rain|--rain" "sound|--no-sound" "fill|--fill"; do
    first=$(xpath "$dialog" "//select[@id='${select%%|*}']/option[1]/@arg-set")
    check "the ${select%%|*} list starts with the default (${select#*|}): $first" test "$first" = "${select#*|}"
done
while read -r arg; do
    # As the daemon runs it: through the shell, so the words split. /t does
    # nothing, so an accepted option ends at once.
    # shellcheck disable=SC2086
    timeout 5 "$prefix/bin/hollowmere" $arg /t > "$work/arg.txt" 2>&1
    code=$?
    check "the program accepts the dialog's '$arg' (exit $code)" test "$code" -eq 0 -a ! -s "$work/arg.txt"
done <<< "$args"

# The manual page: clean roff, every switch, option and variable.
page=$prefix/share/man/man6/hollowmere.6.gz
check "the manual page formats without warnings" test -z "$(zcat "$page" | groff -man -ww -z 2>&1)"
zcat "$page" | groff -man -Tascii -P-cbou 2>/dev/null > "$work/page.txt"
for letter in s p c a t m; do
    check "the manual page tells of /$letter" grep -qE -- "(^|[^a-z])/$letter([^a-z]|$)" "$work/page.txt"
done
for name in --root --window-id --scene --clouds --no-clouds --rain --no-rain --sound \
        --no-sound --bats --mode --help --version HOLLOWMERE_LOG XSCREENSAVER_WINDOW XDG_CONFIG_HOME \
        "EXIT STATUS" FILES "GL: *hollowmere --root"; do
    check "the manual page tells of $name" grep -q -- "$name" "$work/page.txt"
done
# And every option the program itself lists.
if timeout 5 "$prefix/bin/hollowmere" --help > "$work/help.txt" 2>&1; then
    for option in $(grep -o -- '--[a-z][a-z-]*' "$work/help.txt" | sort -u); do
        check "the manual page tells of $option (from --help)" grep -q -- "$option" "$work/page.txt"
    done
else
    check "--help works" false
fi

# The installed program, run by a user with no settings of their own: it
# finds its data under the prefix and the installed defaults (each scene in
# turn, starting with the crypt), shows the scene and ends on a key.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME XSCREENSAVER_WINDOW
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
backgrounds "$prefix/bin/hmpack" "$prefix/share/hollowmere/resource.dat"
cd "$work" || exit 1
HOLLOWMERE_LOG="$work/run.log" "$prefix/bin/hollowmere" /s > "$work/run.out" 2>&1 &
pid=$!
pids+=("$pid")
check "the installed program shows a scene" scene_up "$work/run.png"
sleep 1
import -window root "$work/run.png"
shown=$(scene_of "$work/run.png")
check "it shows the crypt, first in turn ($shown)" test "$shown" = crypt
xdotool key a
wait_end "$pid" 30
check "a key ends it with 0" test $? -eq 0
check "its log shows no failure and no missing asset" clean_log "$work/run.log"
check "nothing on its standard output or error" test ! -s "$work/run.out"
check "the installed defaults stay as installed" cmp -s "$defaults" "$work/defaults.xml"

# The hack, as XScreenSaver starts it from libexec: through the link, the
# program still finds the data beside bin/.
HOLLOWMERE_LOG="$work/hack.log" "$prefix/libexec/xscreensaver/hollowmere" --root > "$work/hack.out" 2>&1 &
pid=$!
pids+=("$pid")
check "the hack shows a scene" scene_up "$work/hack.png"
sleep 1
import -window root "$work/hack.png"
shown=$(scene_of "$work/hack.png")
check "the hack carries the turn on: the graveyard ($shown)" test "$shown" = graveyard
kill -TERM "$pid" 2>/dev/null
wait_end "$pid" 10
check "the hack's log shows no failure and no missing asset" clean_log "$work/hack.log"

# The settings dialog, as the screensaver's /c starts it: the installed one,
# through share/hollowmere/settings.dat.
"$prefix/bin/hollowmere" /c > "$work/c.out" 2>&1
dialog=""
for _ in $(seq 1 100); do
    dialog=$(xdotool search --name '^Hollowmere settings$' 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    sleep 0.1
done
check "/c opens the settings dialog" test -n "$dialog"
editor_pid=$(xdotool getwindowpid "$dialog" 2>/dev/null)
if [ -n "$editor_pid" ]; then
    pids+=("$editor_pid")
    check "it is the installed dialog" test "/proc/$editor_pid/exe" -ef "$prefix/bin/hollowmere-settings"
    # The desktop ties its window to the menu entry by the class, and shows
    # our icon from the installed files (this prefix is in no icon theme).
    class=$(xprop -id "$dialog" WM_CLASS | sed -n 's/.*, "\(.*\)"$/\1/p')
    wanted=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/hollowmere-settings.desktop")
    check "its class is the desktop entry's StartupWMClass ($class)" test -n "$class" -a "$class" = "$wanted"
    # Width and height lead the property's numbers.
    icon=$(xprop -id "$dialog" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | head -c 100 |
        sed -n 's/^_NET_WM_ICON = \([0-9]*\), \([0-9]*\),.*/\1x\2/p')
    check "its window carries our 256x256 icon ($icon)" test "$icon" = 256x256
    kill -TERM "$editor_pid"
    for _ in $(seq 1 100); do kill -0 "$editor_pid" 2>/dev/null || break; sleep 0.1; done
    check "a stop signal ends it" bash -c "! kill -0 $editor_pid 2>/dev/null"
fi

summary "install prefix"
