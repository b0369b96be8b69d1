#!/usr/bin/env bash
# The build's layer check: a logic file that names an SDL, GL, AL, X11 or
# POSIX header fails it, naming the file and the line; what the logic may
# include passes. And the real logic, as the build lists it, passes.
# Usage: layer_check.sh CHECK_SCRIPT BUILD_DIR
set -u
check_script=${1:?usage: layer_check.sh CHECK_SCRIPT BUILD_DIR}
build=${2:?usage: layer_check.sh CHECK_SCRIPT BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    failed=$((failed + 1))
    echo "FAIL: $1" >&2
}
run_check() {  # run_check FILE-CONTENT: the check over one file; its output in $work/out
    printf '%s\n' "$1" > "$work/Logic.cpp"
    echo "$work/Logic.cpp" > "$work/list.txt"
    cmake -DLIST="$work/list.txt" -P "$check_script" >"$work/out" 2>&1
}

while IFS= read -r line; do
    if run_check "$line"; then
        fail "accepted: $line"
    else
        grep -qF "Logic.cpp: $line" "$work/out" || fail "the failure does not name the file and line: $line"
    fi
done <<'REFUSED'
#include <SDL.h>
#include <SDL2/SDL_video.h>
#include "SDL_opengl.h"
#include <GL/gl.h>
#include <GLES3/gl3.h>
#include <epoxy/gl.h>
#include <AL/al.h>
#include <X11/Xlib.h>
#include <unistd.h>
#  include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <signal.h>
#include <spawn.h>
#include <dlfcn.h>
#include <linux/limits.h>
REFUSED

while IFS= read -r line; do
    run_check "$line" || fail "refused: $line ($(cat "$work/out"))"
done <<'ACCEPTED'
#include <csignal>
#include <cstdio>
#include "platform/System.h"
#include "platform/WindowSystem.h"
#include <glm/mat4x4.hpp>
#include <IL/il.h>
#include <tinyxml.h>
#include <vorbis/vorbisfile.h>
// #include <SDL.h> in a comment, not an include
ACCEPTED

# A stamp is left only when the check passes.
printf '#include <cstdint>\n' > "$work/Logic.cpp"
cmake -DLIST="$work/list.txt" -DSTAMP="$work/stamp" -P "$check_script" >/dev/null 2>&1
[ -e "$work/stamp" ] || fail "no stamp after a passing check"
printf '#include <unistd.h>\n' > "$work/Logic.cpp"
rm -f "$work/stamp"
cmake -DLIST="$work/list.txt" -DSTAMP="$work/stamp" -P "$check_script" >/dev/null 2>&1
[ ! -e "$work/stamp" ] || fail "a stamp after a failing check"

# The logic as the build lists it: every folder but src/platform/sdl and fake.
list="$build/layer_files.txt"
[ -s "$list" ] || fail "the build wrote no list of logic files"
grep -q "/src/scenes/[A-Za-z]*\.h$" "$list" || fail "the list leaves the scenes out"
for room in shared graveyard crypt witch; do
    grep -q "/src/scenes/$room/" "$list" || fail "the list leaves src/scenes/$room out"
done
grep -q "/src/platform/[A-Za-z]*\.h$" "$list" || fail "the list leaves the platform interfaces out"
! grep -q "/src/platform/\(sdl\|fake\)/" "$list" || fail "the list holds the backend or the fake"
cmake -DLIST="$list" -P "$check_script" >"$work/out" 2>&1 || fail "the logic itself: $(cat "$work/out")"

[ "$failed" -eq 0 ] && echo "layer check: all cases pass"
exit "$failed"
