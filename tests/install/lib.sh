# Shared by the installation tests: counting checks, looking at screenshots
# and telling the scenes apart. Sourced, not run; expects $work.
passed=0
failed=0
check() {  # check NAME CONDITION...
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
# Mean brightness (0..1) of a region of a screenshot: WxH+X+Y.
brightness() { convert "$1" -crop "$2" -colorspace gray -format "%[fx:mean]" info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# Waits (up to 30 s, for a slow machine) until the scene covers the screen:
# the splash is a picture in the middle with black around it, so a lit band
# at the left edge means the scene is up. Leaves the screenshot in $1.
scene_up() {
    for _ in $(seq 1 60); do
        import -window root "$1"
        above "$(brightness "$1" 150x700+0+30)" 0.02 && return 0
        sleep 0.5
    done
    return 1
}
# Extracts the painted backgrounds from an archive with an hmpack.
# Usage: backgrounds HMPACK ARCHIVE
backgrounds() {
    for bg in Scene01 Scene02 Scene03; do
        "$1" cat "$2" "$bg/bg.jpg" > "$work/$bg.jpg"
    done
}
# Which scene a screenshot shows: the background it lies nearest to (the
# layers over a background change it far less than another background would).
scene_of() {
    local best="" best_error=2 error
    for pair in graveyard:Scene01 crypt:Scene03 witch:Scene02; do
        error=$(compare -metric RMSE "$1" \( "$work/${pair#*:}.jpg" -resize 1024x768! \) null: 2>&1 |
                sed 's/.*(\(.*\)).*/\1/')
        if awk -v a="$error" -v b="$best_error" 'BEGIN { exit !(a < b) }'; then best=${pair%%:*}; best_error=$error; fi
    done
    echo "$best"
}
# Waits up to $2 seconds for process $1 to end; its exit code then.
wait_end() {
    local t=0
    while kill -0 "$1" 2>/dev/null && [ "$t" -lt $(($2 * 10)) ]; do sleep 0.1; t=$((t + 1)); done
    if kill -0 "$1" 2>/dev/null; then return 124; fi
    wait "$1"
}
# A log without a single failure (a missing asset is one).
clean_log() { test -f "$1" && ! grep -q "ERROR\|EXCEPTION\|Can't load" "$1"; }
