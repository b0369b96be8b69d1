#!/usr/bin/env bash
# What a frame of each scene costs in the real program, against what the
# machine's GL can fill. Run it under an X server, on its own (not a test):
#
#   xvfb-run -a -s "-screen 0 1024x768x24" bash bench/frame_cost.sh BUILD [SECONDS] [RUNS]
#
# BUILD holds hollowmere, resource.dat and bench/hm_gl_bench. Each run measures:
# - the fill rate: hm_gl_bench's plain-GL "ten layers" at 1024x768, frames per
#   second times fragments shaded per frame, from Mesa's own counters
#   (GALLIUM_HUD fps and ps-invocations, one value a second);
# - for the graveyard, the crypt and the witch's house at 800x600 and
#   1024x768 (32 bits, clouds, 10 bats, no rain, no sound), with pacing off:
#   frame time, fragments per frame, the floor (fragments / fill rate) and the
#   ratio of frame time to floor (1.0: nothing but filling), GL draws per frame
#   (the counter counts shaded fragments only: the present, which the
#   rasteriser copies on its fast path, is in the frame time but not in them);
# - the same with pacing on (60 Hz): the share of one core used, the peak
#   resident memory of the run, and the start-up: seconds from exec to the
#   splash on the screen and from the splash to the first frame.
# SECONDS (default 6) are measured per case once the scene is drawing; the
# table after RUNS runs (default 3) gives the median of each cell. The load
# average is printed with each run: the numbers mean little while other work
# shares the machine.
set -u
build=$(cd "$1" && pwd)
seconds=${2:-6}
runs=${3:-3}
program=$build/hollowmere
glbench=$build/bench/hm_gl_bench
for need in "$program" "$glbench" "$build/resource.dat"; do
    [ -e "$need" ] || { echo "frame_cost: missing $need" >&2; exit 2; }
done
[ -n "${DISPLAY:-}" ] || { echo "frame_cost: no X server (run it under xvfb-run)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# HUD values from line $2 on of file $1, without the last (a part second).
samples() { tail -n +"$2" "$1" | head -n -1; }

fill_rate() {
    rm -rf "$work/hud" && mkdir -p "$work/hud"
    GALLIUM_HUD=simple,fps,ps-invocations GALLIUM_HUD_DUMP_DIR=$work/hud GALLIUM_HUD_PERIOD=1 \
        "$glbench" --benchmark_filter='RunPlain/layers/1024/768' --benchmark_min_time=$((seconds + 2)) > /dev/null 2>&1
    # Fragments per second: each second's frames times its fragments per frame.
    paste "$work/hud/fps" "$work/hud/ps_invocations" | tail -n +3 | head -n -1 | awk '{ print $1 * $2 }' | median
}

# Starts the program on the scene; waits until it draws. Sets pid.
start() {
    local fileScene=$1 w=$2 h=$3
    mkdir -p "$work/cfg/hollowmere"
    cat > "$work/cfg/hollowmere/settings.xml" <<XML
<?xml version="1.0" ?>
<duskmoore>
  <videomode value="0"><mode width="$w" height="$h" colordepth="32"/></videomode>
  <scene><index value="$fileScene" last="0"/><clouds value="1"/><sound value="0"/><rain value="0"/><bats value="10"/></scene>
</duskmoore>
XML
    rm -f "$work/log" "$work/stats"
    shift 3
    # Each log line with the time it came, to time the start-up.
    started=$(perl -MTime::HiRes=time -e 'printf "%.3f", time')
    env XDG_CONFIG_HOME="$work/cfg" HOLLOWMERE_LOG=stderr HOLLOWMERE_FRAME_STATS="$work/stats" "$@" \
        "$program" /s 2> >(perl -MTime::HiRes=time -ne '$| = 1; printf "%.3f %s", time, $_' > "$work/log") > /dev/null &
    pid=$!
    for _ in $(seq 600); do
        grep -q "rendering cycle" "$work/log" 2> /dev/null && break
        kill -0 "$pid" 2> /dev/null || return 1
        sleep 0.1
    done
    sleep 1
}
stop() {
    kill -TERM "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

# One case with pacing off: ms per frame, Mfragments per frame, draws per frame.
unpaced() {
    rm -rf "$work/hud" && mkdir -p "$work/hud"
    start "$@" HOLLOWMERE_NO_PACING=1 GALLIUM_HUD=simple,fps,ps-invocations GALLIUM_HUD_DUMP_DIR="$work/hud" \
        GALLIUM_HUD_PERIOD=1 || { echo "nan nan nan"; return; }
    local from=$(($(wc -l < "$work/hud/fps") + 1))
    sleep "$seconds"
    local lines=$(($(wc -l < "$work/hud/fps") + 1))
    stop
    local fps ps draws
    fps=$(samples "$work/hud/fps" "$from" | head -n $((lines - from)) | median)
    ps=$(samples "$work/hud/ps_invocations" "$from" | head -n $((lines - from)) | median)
    draws=$(awk '{ if ($2 > 0) printf "%.1f", $4 / $2; else print "nan" }' "$work/stats" 2> /dev/null)
    awk -v f="$fps" -v p="$ps" -v d="${draws:-nan}" 'BEGIN { printf "%.2f %.3f %s\n", 1000 / f, p / 1e6, d }'
}

# Seconds from exec to the splash on the screen (the loading starts behind
# it) and from the splash to the first frame (the rendering cycle begins).
startup() {
    awk -v t0="$started" '/-- Loading Sounds/ && !s { s = $1 } /rendering cycle/ && !f { f = $1 }
        END { printf "%.2f %.2f\n", s - t0, f - s }' "$work/log"
}

# One case paced at 60 Hz: per cent of one core, peak RSS in MB, start-up times.
paced() {
    start "$@" || { echo "nan nan nan nan"; return; }
    local t0 c0 t1 c1 hwm up
    up=$(startup)
    t0=$(date +%s.%N)
    c0=$(cpu_ticks)
    sleep "$seconds"
    c1=$(cpu_ticks)
    t1=$(date +%s.%N)
    hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
    stop
    awk -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" -v k="$ticks" -v m="$hwm" -v up="$up" \
        'BEGIN { printf "%.0f %.0f %s\n", 100 * c / k / (t1 - t0), m / 1024, up }'
}

cases="graveyard 2 800 600
crypt 1 800 600
witch 3 800 600
graveyard 2 1024 768
crypt 1 1024 768
witch 3 1024 768"

: > "$work/all"
for run in $(seq "$runs"); do
    echo "run $run of $runs; load:$(uptime | sed 's/.*load average://')"
    fill=$(fill_rate)
    awk -v f="$fill" 'BEGIN { printf "  fill rate (plain GL, ten layers, 1024x768): %.0f Mfragments/s\n", f / 1e6 }'
    while read -r name scene w h; do
        read -r ms mfrag draws < <(unpaced "$scene" "$w" "$h")
        read -r cpu rss splash first < <(paced "$scene" "$w" "$h")
        line=$(awk -v n="$name" -v m="${w}x$h" -v ms="$ms" -v mf="$mfrag" -v fill="$fill" -v d="$draws" \
            -v c="$cpu" -v r="$rss" -v s="$splash" -v f="$first" \
            'BEGIN { floor = mf * 1e6 / fill * 1000; printf "%s %s %.2f %.3f %.2f %.2f %s %s %s %s %s\n", n, m, ms, mf, floor, ms / floor, d, c, r, s, f }')
        echo "$line" >> "$work/all"
        echo "  $line"
    done <<< "$cases"
done

echo
echo "medians of $runs runs ($seconds s a case); load now:$(uptime | sed 's/.*load average://')"
printf '| %-9s | %-8s | %8s | %7s | %8s | %5s | %5s | %5s | %7s | %8s | %8s |\n' scene mode "ms/frame" "Mfrag/f" \
    "floor ms" ratio draws "CPU %" "peak MB" "splash s" "frame1 s"
printf '|%s|\n' "-----------|----------|----------|---------|----------|-------|-------|-------|---------|----------|----------"
while read -r name scene w h; do
    row=()
    for col in 3 4 5 6 7 8 9 10 11; do
        row+=("$(awk -v n="$name" -v m="${w}x$h" -v c="$col" '$1 == n && $2 == m { print $c }' "$work/all" | median)")
    done
    printf '| %-9s | %-8s | %8s | %7s | %8s | %5s | %5s | %5s | %7s | %8s | %8s |\n' "$name" "${w}x$h" "${row[@]}"
done <<< "$cases"
