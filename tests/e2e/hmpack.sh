#!/usr/bin/env bash
# The archive tool as a user runs it: pack a tree, list it, read entries back,
# and the exit statuses scripts rely on (1 refused or not found, 2 no archive).
# Usage: hmpack.sh HOLLOWMERE HMPACK
set -u
hmpack=${2:?usage: hmpack.sh HOLLOWMERE HMPACK}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
status_is() {  # status_is EXPECTED COMMAND...: output kept in $work/out, $work/err
    local expected=$1
    shift
    "$@" >"$work/out" 2>"$work/err"
    local actual=$?
    if [ "$actual" -ne "$expected" ]; then
        echo "  exit status $actual, expected $expected; stderr: $(cat "$work/err")" >&2
        return 1
    fi
}

tree=$work/tree
mkdir -p "$tree/Scene01" "$tree/scene02/Sub" "$tree/EmptyFolder"
head -c 5000 /dev/urandom >"$tree/Scene01/BG.jpg"
printf 'splash' >"$tree/Splash.JPG"
: >"$tree/scene02/Sub/Deep.ogg"

check "pack a tree with mixed-case names" status_is 0 "$hmpack" pack "$tree" "$work/resource.dat"

expected_list="scene01/bg.jpg 5000
scene02/sub/deep.ogg 0
splash.jpg 6"
list_matches() {
    status_is 0 "$hmpack" list "$work/resource.dat" || return 1
    if [ "$(cat "$work/out")" != "$expected_list" ]; then
        echo "  list printed: $(cat "$work/out")" >&2
        return 1
    fi
}
check "list shows every entry, lower-case, with its size" list_matches

cat_matches() {
    status_is 0 "$hmpack" cat "$work/resource.dat" 'SCENE01\bg.JPG' && cmp -s "$work/out" "$tree/Scene01/BG.jpg"
}
check "cat returns an entry's exact bytes" cat_matches

missing_entry() {
    status_is 1 "$hmpack" cat "$work/resource.dat" scene01/none.jpg && grep -q 'none.jpg' "$work/err"
}
check "cat of a missing entry exits 1 with a message" missing_entry

missing_archive() {
    status_is 2 "$hmpack" cat "$work/nothing.dat" splash.jpg && status_is 2 "$hmpack" list "$work/nothing.dat" &&
        [ ! -e "$work/nothing.dat" ] && [ -s "$work/err" ]
}
check "a missing archive exits 2 and is not created" missing_archive

not_an_archive() {
    printf 'abcde' >"$work/short.dat"
    status_is 2 "$hmpack" cat "$work/short.dat" splash.jpg
}
check "a file too short to be an archive exits 2" not_an_archive

bad_name() {
    local bad=$work/bad
    mkdir -p "$bad/dir"
    printf 'x' >"$bad/dir/back\\slash.txt"
    status_is 1 "$hmpack" pack "$bad" "$work/bad.dat" && grep -q 'slash' "$work/err" && [ ! -e "$work/bad.dat" ]
}
check "pack refuses a name with a backslash" bad_name

deterministic() {
    status_is 0 "$hmpack" pack "$tree" "$work/again.dat" && cmp -s "$work/resource.dat" "$work/again.dat"
}
check "packing twice gives the same bytes" deterministic

# Damaged archives and unwritable outputs: the status and one message that
# names the real trouble (never a clean exit with a short list, never the
# "Success" of a clean-up call).
head -c 5000 /dev/urandom >"$work/random.dat"
full=$(stat -c %s "$work/resource.dat")
head -c $((full - 3)) "$work/resource.dat" >"$work/cut.dat"
cp "$work/resource.dat" "$work/tail.dat"
printf 'junk' >>"$work/tail.dat"
mkdir -p "$work/outdir"
says_only() {  # says_only STATUS PATTERN COMMAND...: the status and a message matching PATTERN, no "Success"
    local status=$1 pattern=$2
    shift 2
    status_is "$status" "$@" || return 1
    if ! grep -q -- "$pattern" "$work/err" || grep -q 'Success' "$work/err"; then
        echo "  stderr: $(cat "$work/err")" >&2
        return 1
    fi
}
while IFS='|' read -r name status pattern args; do
    eval "set -- $args"
    check "$name" says_only "$status" "$pattern" "$hmpack" "$@"
done <<CASES
list of random bytes says the archive is damaged|2|damaged archive|list "$work/random.dat"
list of a cut archive says it is damaged|2|damaged archive: the root chunk claims $full bytes but the file has $((full - 3))|list "$work/cut.dat"
list of an archive with bytes after its end says so|2|damaged archive: 4 bytes after the root chunk|list "$work/tail.dat"
pack over a folder gives the reason|1|cannot replace $work/outdir: Is a directory|pack "$tree" "$work/outdir"
pack over the packed folder itself gives the reason|1|Is a directory|pack "$tree" "$tree"
pack into a missing folder gives the reason|1|No such file or directory|pack "$tree" "$work/none/out.dat"
CASES
check "a refused pack leaves no partial file" test ! -e "$work/outdir.partial" -a ! -e "$tree.partial"
check "a refused pack leaves the folder as it was" test -d "$work/outdir" -a -f "$tree/Splash.JPG"
cut_list_is_partial() {  # what a lookup reaches is still listed, before the damage is reported
    "$hmpack" list "$work/cut.dat" 2>/dev/null | grep -q '^scene01/bg.jpg 5000$'
}
check "list of a cut archive still shows the entries wholly present" cut_list_is_partial
clean_list() {
    status_is 0 "$hmpack" list "$work/resource.dat" && [ ! -s "$work/err" ]
}
check "list of a whole archive says nothing on stderr" clean_list

summary hmpack
