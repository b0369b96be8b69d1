#!/usr/bin/env bash
# What each scene costs at 60 Hz against the floor of showing a moving picture
# on the same stack (bench/hm_floor: one textured rectangle over the whole
# window a frame, its picture scrolled, a swap), both measured in the same
# run. Run it on its own (not a test); it starts an X server of its own for
# each screen size:
#
#   bash bench/floor_cost.sh BUILD [SECONDS] [RUNS]
#
# BUILD holds hollowmere, resource.dat and bench/hm_floor. For each screen
# size (1024x768; 1365x768, the default mode's picture on a 16:9 screen; and
# 1920x1080) the floor and the graveyard, the crypt and the witch's house
# (32 bits, clouds, 10 bats, no rain, no sound, the picture at the screen's
# size) run one after another, paced as a user runs them. Once a case draws,
# for SECONDS (default 6): the share of one core its process takes (all its
# threads, the driver's included), the frames a second it shows (Mesa's own
# count, GALLIUM_HUD, not drawn) and its peak resident memory. The table
# gives the median over RUNS runs (default 3) of each figure, and of each
# scene's ratio to the floor of the same run. The load average is printed
# with each run: on a machine shared with other work the figures mean little.
# CPUS (a taskset list, such as 0,1) keeps the X server and the programs on
# those processors, to see what a smaller machine would.
set -u

if [ "${1:-}" = "--screen" ]; then
    # One screen size, under the X server started for it: prints
    # "name size cpu fps peak-kB" for the floor and each scene.
    shift
    build=$1 w=$2 h=$3 seconds=$4
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    ticks=$(getconf CLK_TCK)
    median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
    hud=(GALLIUM_HUD=fps GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_DUMP_DIR="$work/hud" GALLIUM_HUD_PERIOD=1)

    # Measures the running $pid for $seconds once it draws, then ends it (in
    # this shell, not a subshell, which could not wait for it); prints
    # "name size cpu fps kB".
    measure() {
        local lines0 lines1 c0 c1 t0 t1 hwm fps
        lines0=$(cat "$work/hud/fps" 2> /dev/null | wc -l)
        t0=$(date +%s.%N)
        c0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
        sleep "$seconds"
        c1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
        t1=$(date +%s.%N)
        lines1=$(cat "$work/hud/fps" 2> /dev/null | wc -l)
        hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
        # The whole seconds between the two readings.
        fps=$(sed -n "$((lines0 + 2)),$((lines1))p" "$work/hud/fps" 2> /dev/null | median)
        kill -TERM "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
        awk -v n="$1" -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" -v k="$ticks" -v f="$fps" -v m="$hwm" \
            'BEGIN { printf "%s %.0f %.1f %d\n", n, 100 * c / k / (t1 - t0), f, m }'
    }

    rm -rf "$work/hud" && mkdir -p "$work/hud"
    env "${hud[@]}" "$build/bench/hm_floor" "$w" "$h" > /dev/null 2>&1 &
    pid=$!
    sleep 2
    if kill -0 "$pid" 2> /dev/null; then
        measure "floor ${w}x$h"
    else
        echo "floor ${w}x$h nan nan nan"
    fi

    while read -r name scene; do
        rm -rf "$work/hud" "$work/cfg" && mkdir -p "$work/hud" "$work/cfg/hollowmere"
        cat > "$work/cfg/hollowmere/settings.xml" <<XML
<?xml version="1.0" ?>
<duskmoore>
  <videomode value="0"><mode width="$w" height="$h" colordepth="32"/></videomode>
  <scene><index value="$scene" last="0"/><clouds value="1"/><sound value="0"/><rain value="0"/><bats value="10"/></scene>
</duskmoore>
XML
        env XDG_CONFIG_HOME="$work/cfg" HOLLOWMERE_LOG=stderr "${hud[@]}" "$build/hollowmere" /s \
            2> "$work/log" > /dev/null &
        pid=$!
        for _ in $(seq 600); do
            grep -q "rendering cycle" "$work/log" 2> /dev/null && break
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.1
        done
        if ! kill -0 "$pid" 2> /dev/null; then
            echo "$name ${w}x$h nan nan nan"
            sed 's/^/    /' "$work/log" | tail -n 5 >&2
            continue
        fi
        sleep 1
        measure "$name ${w}x$h"
    done <<< "graveyard 2
crypt 1
witch 3"
    exit 0
fi

build=$(cd "${1:?usage: floor_cost.sh BUILD [SECONDS] [RUNS]}" && pwd)
seconds=${2:-6}
runs=${3:-3}
for need in "$build/hollowmere" "$build/resource.dat" "$build/bench/hm_floor"; do
    [ -e "$need" ] || { echo "floor_cost: missing $need" >&2; exit 2; }
done
command -v xvfb-run > /dev/null || { echo "floor_cost: needs xvfb-run" >&2; exit 2; }
self=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
pin=()
if [ -n "${CPUS:-}" ]; then
    command -v taskset > /dev/null || { echo "floor_cost: CPUS needs taskset" >&2; exit 2; }
    pin=(taskset -c "$CPUS")
    echo "on processors $CPUS"
fi
all=$(mktemp)
trap 'rm -f "$all"' EXIT

for run in $(seq "$runs"); do
    echo "run $run of $runs; load:$(uptime | sed 's/.*load average://')"
    for size in "1024 768" "1365 768" "1920 1080"; do
        read -r w h <<< "$size"
        ${pin[@]+"${pin[@]}"} xvfb-run -a -s "-screen 0 ${w}x${h}x24" bash "$self" --screen "$build" "$w" "$h" "$seconds" |
            awk -v r="$run" '{ print r, $0 }' | tee -a "$all" | sed 's/^[0-9]* /  /'
    done
done

# Column c of name at size over the runs; with ratio, each run's over the floor's.
cell() {
    awk -v n="$1" -v s="$2" -v c="$3" -v ratio="${4:-0}" '
        $2 == "floor" && $3 == s { floor[$1] = $c }
        $2 == n && $3 == s { v[$1] = $c }
        END { for (r in v) print ratio ? v[r] / floor[r] : v[r] }' "$all" |
        sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
echo "medians of $runs runs ($seconds s a case); load now:$(uptime | sed 's/.*load average://')"
echo "| at 60 Hz | CPU % 1024x768 | x floor | CPU % 1365x768 | x floor | fps 1920x1080 | CPU % 1920x1080 | peak RSS MB 1024x768 | over floor MB |"
echo "|---|---|---|---|---|---|---|---|---|"
for name in floor graveyard crypt witch; do
    peak=$(cell "$name" 1024x768 6)
    excess=nan
    [ "$name" != floor ] && excess=$(awk -v p="$peak" -v f="$(cell floor 1024x768 6)" 'BEGIN { printf "%.0f", (p - f) / 1024 }')
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$name" \
        "$(cell "$name" 1024x768 4)" "$(awk -v x="$(cell "$name" 1024x768 4 1)" 'BEGIN { printf "%.2f", x }')" \
        "$(cell "$name" 1365x768 4)" "$(awk -v x="$(cell "$name" 1365x768 4 1)" 'BEGIN { printf "%.2f", x }')" \
        "$(cell "$name" 1920x1080 5)" "$(cell "$name" 1920x1080 4)" \
        "$(awk -v p="$peak" 'BEGIN { printf "%.0f", p / 1024 }')" "$excess"
done
