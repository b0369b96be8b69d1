#!/usr/bin/env bash
# The program installed in a folder whose path is longer than 255 bytes finds
# that folder: its archive and its settings editor, not those of the folder a
# path cut at 255 bytes would name.
# Usage: deep_folder.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
hollowmere=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

deep=$work
while [ ${#deep} -lt 300 ]; do deep="$deep/$(printf 'd%.0s' $(seq 1 40))"; done
mkdir -p "$deep" "$work/run"
cp "$hollowmere" "$deep/hollowmere"
program="$deep/hollowmere"
# The folder a cut path would name: a parent, given a decoy of everything.
cut=${program:0:255}
decoy=${cut%/*}
export XDG_RUNTIME_DIR="$work/run"

editor() {  # editor FOLDER: a settings editor that says where it ran
    printf '#!/bin/sh\necho started > "%s/editor-started"\n' "$1" > "$1/settings.dat"
    chmod +x "$1/settings.dat"
}
editor "$deep"
editor "$decoy"
timeout 10 "$program" /c
check "/c exits 0" test $? -eq 0
for _ in $(seq 1 100); do [ -s "$deep/editor-started" ] && break; sleep 0.1; done
check "/c started the editor in the program's own folder (${#deep} bytes)" test -s "$deep/editor-started"
check "/c left the decoy's editor alone" test ! -e "$decoy/editor-started"

# Without a display the run fails on the display, not on the archive: the
# archive in the program's folder was found, and none was looked for (and
# made, empty) in the decoy.
cp "$(dirname "$hollowmere")/resource.dat" "$deep/resource.dat"
env -u DISPLAY -u WAYLAND_DISPLAY -u HOLLOWMERE_LOG timeout 20 "$program" /s >/dev/null 2>"$work/err.txt"
check "/s without a display: exit code 1" test $? -eq 1
check "/s without a display: the display is what failed" grep -q "^hollowmere: no X display" "$work/err.txt"
check "/s looked for no archive in the decoy" test ! -e "$decoy/resource.dat"

summary deep_folder
