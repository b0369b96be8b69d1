#!/usr/bin/env bash
# The pictures the scenes draw, held to their committed md5 sums: every row of
# hashes.txt is one snapshot run (scene, time, seed, mode, options) whose PNG
# must come out byte for byte as it did when the row was recorded. A change
# meant to leave the picture alone (a faster path, a cleanup) must pass as it
# is; a change meant to alter the picture is re-recorded deliberately:
#
#   xvfb-run -a -s "-screen 0 1024x768x24" bash tests/snapshot/pictures.sh \
#       BUILD/snapshot tests/snapshot/hashes.txt --record
#
# which rewrites the sums in place (the rows stay) and prints the old and new
# sum of every picture that changed; the commit then says why.
# Usage: pictures.sh SNAPSHOT HASHES [--record] (under an X server).
set -u
snapshot=$1
hashes=$2
record=0
[ "${3:-}" = "--record" ] && record=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
changed=0
rows=0
: > "$work/new"
while IFS= read -r line; do
    # Comments and blank lines are kept as they are when recording.
    case "$line" in
        '#'* | '') echo "$line" >> "$work/new"; continue ;;
    esac
    want=${line%%  *}
    args=${line#*  }
    rows=$((rows + 1))
    # shellcheck disable=SC2086
    if ! "$snapshot" $args -o "$work/shot.png" > /dev/null 2> "$work/err"; then
        echo "FAILED: $args: the snapshot tool failed:"
        sed 's/^/    /' "$work/err"
        failed=$((failed + 1))
        echo "$line" >> "$work/new"
        continue
    fi
    got=$(md5sum < "$work/shot.png" | cut -d' ' -f1)
    if [ "$got" != "$want" ]; then
        changed=$((changed + 1))
        if [ $record -eq 1 ]; then
            echo "recorded: $args: $want -> $got"
        else
            echo "FAILED: $args: the picture changed ($want expected, $got drawn)"
            cp "$work/shot.png" "${TMPDIR:-/tmp}/hm-picture-$rows.png" 2> /dev/null &&
                echo "    kept as ${TMPDIR:-/tmp}/hm-picture-$rows.png"
            failed=$((failed + 1))
        fi
    fi
    echo "$got  $args" >> "$work/new"
done < "$hashes"

if [ $rows -eq 0 ]; then
    echo "FAILED: no rows in $hashes"
    exit 1
fi
if [ $record -eq 1 ]; then
    [ $failed -eq 0 ] || { echo "not recorded: $failed runs failed"; exit 1; }
    cp "$work/new" "$hashes"
    echo "$rows rows, $changed recorded anew"
    exit 0
fi
echo "$rows pictures, $failed failed"
[ $failed -eq 0 ]
