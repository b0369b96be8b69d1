#!/usr/bin/env bash
# The installed hack run by the real screensaver daemon, XScreenSaver, the
# way a user sets it up: a line in ~/.xscreensaver, the daemon blanking the
# screen and handing the hack its window, and taking the screen back.
# The daemon refuses to run as root, so it runs as nobody with a home of
# its own. Usage: xscreensaver.sh HOLLOWMERE HMPACK TEST_HELPER
set -u
if ! command -v xscreensaver >/dev/null || ! command -v setpriv >/dev/null; then
    echo "xscreensaver or setpriv is missing: run scripts/install-deps.sh"
    exit 1
fi
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
# -ac: the daemon runs as another user, who cannot read our X cookie.
own_x_server "-noreset -ac" "$0" "$@"
hollowmere=$1
hmpack=$2
build=$(dirname "$hollowmere")
work=$(mktemp -d)
chmod 755 "$work"
daemon=""
trap '[ -n "$daemon" ] && kill "$daemon" 2>/dev/null; pkill -u nobody -f "$work" 2>/dev/null; rm -rf "$work"' EXIT
alive() { [ -e "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1
check "installs into a temporary prefix" test -x "$prefix/libexec/xscreensaver/hollowmere"
chmod -R a+rX "$prefix"
backgrounds "$hmpack" "$prefix/share/hollowmere/resource.dat"

home="$work/home"
mkdir -p "$home/.config/hollowmere"
cat > "$home/.xscreensaver" <<EOF
mode: one
selected: 0
timeout: 1:00:00
cycle: 0:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
grabDesktopImages: False
programs: GL: hollowmere --root --scene graveyard \\n
EOF
chown -R nobody:nogroup "$home"
as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i HOME="$home" DISPLAY="$DISPLAY" PATH="$prefix/libexec/xscreensaver:/usr/bin:/bin" \
        HOLLOWMERE_LOG="$home/hollowmere.log" "$@"
}
as_nobody xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
daemon=$!
for _ in $(seq 1 50); do as_nobody xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.2; done

as_nobody xscreensaver-command -activate >/dev/null 2>&1
start=$(now_ms)
shown=""
hack=""
while [ $(($(now_ms) - start)) -lt 10000 ]; do
    hack=$(pgrep -u nobody -f "hollowmere --root" | head -1)
    import -window root "$work/screen.png"
    if [ -n "$hack" ] && [ "$(scene_of "$work/screen.png")" = graveyard ]; then shown=yes; break; fi
    sleep 0.5
done
check "within 10 s of activation the screen shows the graveyard" test -n "$shown"
check "the daemon started our hack" test -n "$hack"
saver_window=$(xwininfo -root -children | awk '/"XScreenSaver": / {print $1; exit}')
check "no window of the hack at the top level" bash -c "! xwininfo -root -children | grep -q 'hollowmere'"
check "the hack draws inside the daemon's window" \
    bash -c "xwininfo -tree -id '$saver_window' | grep -q '\"Hollowmere\".*1024x768+0+0'"

as_nobody xscreensaver-command -deactivate >/dev/null 2>&1
start=$(now_ms)
while [ -n "$hack" ] && alive "$hack" && [ $(($(now_ms) - start)) -lt 5000 ]; do sleep 0.02; done
took=$(($(now_ms) - start))
check "deactivated, the hack is gone within 1 s ($took ms)" test "$took" -le 1000
check "the hack logged nothing alarming" bash -c "! grep -q 'EXCEPTION\\|Can.t load' '$home/hollowmere.log'"

summary xscreensaver && exit 0
echo "--- daemon log"; tail -30 "$work/daemon.log"
echo "--- hack log"; tail -20 "$home/hollowmere.log" 2>/dev/null
exit 1
