# shellcheck shell=bash disable=SC2154
# Shared by the shell tests: counting checks and the closing summary, and for
# the tests that look at the screen, screenshot measures and telling the
# scenes apart. Sourced, not run; private_app, backgrounds and scene_of
# expect $work.
passed=0
failed=0
check() {  # check NAME CONDITION...
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
# The closing line; its status is the test's.
summary() {  # summary NAME
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
# Runs the calling test again under an X server of its own (1024x768, 24
# bits), unless it already runs under one; call it before anything else.
own_x_server() {  # own_x_server "EXTRA SERVER OPTIONS" "$0" "$@"
    [ -n "${HM_OWN_X_SERVER:-}" ] && return 0
    local options=$1
    shift
    HM_OWN_X_SERVER=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp $options" bash "$@"
}
# A private copy of the program beside its archive in $work/app, so that
# what a run writes beside itself stays in $work.
private_app() {  # private_app HOLLOWMERE
    mkdir -p "$work/app"
    cp "$1" "$work/app/hollowmere"
    cp "$(dirname "$1")/resource.dat" "$work/app/resource.dat"
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Mean brightness (0..1) of a region of a screenshot: WxH+X+Y.
brightness() { convert "$1" -crop "$2" +repage -colorspace gray -format "%[fx:mean]" info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# The painted backgrounds of an archive as $work/FOLDER.jpg, for scene_of,
# with the program's own list of its scenes beside hmpack in $work/scenes.
backgrounds() {  # backgrounds HMPACK ARCHIVE
    "$(dirname "$1")/hollowmere" --list-scenes > "$work/scenes"
    local option folder
    while IFS=$'\t' read -r option folder _; do
        "$1" cat "$2" "$folder/bg.jpg" > "$work/$folder.jpg"
    done < "$work/scenes"
}
# Which scene a screenshot shows (its --scene name), on the whole 1024x768
# screen or in a region: the background it lies nearest to (the layers over a
# background change it far less than another background would).
scene_of() {  # scene_of PNG [WxH+X+Y]
    local picture=$1 size=1024x768 best="" best_error=2 error option folder
    if [ -n "${2:-}" ]; then
        size=${2%%+*}
        convert "$1" -crop "$2" +repage "$work/region.png"
        picture=$work/region.png
    fi
    while IFS=$'\t' read -r option folder _; do
        error=$(compare -metric RMSE "$picture" \( "$work/$folder.jpg" -resize "$size!" \) null: 2>&1 |
                sed 's/.*(\(.*\)).*/\1/')
        if awk -v a="$error" -v b="$best_error" 'BEGIN { exit !(a < b) }'; then best=$option; best_error=$error; fi
    done < "$work/scenes"
    echo "$best"
}
