#!/usr/bin/env bash
# The Debian package as `cpack -G DEB` makes it: its name, its control fields
# (dependencies read from the programs' libraries) and its files. Run as root
# (as CI runs), it is also installed with apt-get, run from /usr and removed
# again, leaving none of its files behind.
# Usage: package.sh BUILD_DIR
set -u
if [ -z "${HM_INSIDE_XVFB:-}" ]; then
    HM_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
build=$1
work=$(mktemp -d)
pids=()
installed_here=0
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    # Never leave behind a package this test installed, whatever failed.
    if [ "$installed_here" -eq 1 ] && dpkg-query -W hollowmere > /dev/null 2>&1; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=120 hollowmere > /dev/null 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

(cd "$build" && cpack -G DEB -B "$work/package") > "$work/cpack.txt" 2>&1
code=$?
check "cpack -G DEB succeeds" test "$code" -eq 0
[ "$code" -eq 0 ] || { cat "$work/cpack.txt"; exit 1; }
debs=("$work"/package/*.deb)
check "one package (${debs[*]##*/})" test "${#debs[@]}" -eq 1
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
check "named hollowmere_VERSION_ARCH.deb (${deb##*/})" \
    test "${deb##*/}" = "hollowmere_${version}_$(dpkg --print-architecture).deb"
check "the package is hollowmere" test "$(field Package)" = hollowmere
check "its version is the project's ($version)" \
    test "$version" = "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
depends=$(field Depends)
echo "Depends: $depends"
# Read from the libraries the programs really link, so each is there with the
# Debian 12 package that holds it.
for library in libsdl2-2.0-0 libopenal1 libdevil1c2 libvorbisfile3 libtinyxml2.6.2v5 libepoxy0 libx11-6 libc6 \
        libgtk-3-0; do
    check "Depends names $library" grep -qE "(^|, )$library( |,|$)" <<< "$depends"
done
check "Depends names no development package" test -z "$(grep -oE '[a-z0-9.+-]+-dev\b' <<< "$depends")"
check "Suggests xscreensaver" grep -qw xscreensaver <<< "$(field Suggests)"
for name in Maintainer Section Description; do
    check "$name is set" test -n "$(field "$name")"
done

dpkg-deb -c "$deb" > "$work/contents.txt"
for file in ./usr/bin/hollowmere ./usr/share/hollowmere/resource.dat ./usr/share/hollowmere/settings.xml \
        "./usr/libexec/xscreensaver/hollowmere -> ../../bin/hollowmere" ./usr/bin/hollowmere-settings \
        "./usr/share/hollowmere/settings.dat -> ../../bin/hollowmere-settings" \
        ./usr/share/xscreensaver/config/hollowmere.xml ./usr/share/man/man6/hollowmere.6.gz \
        ./usr/share/man/man6/hollowmere-settings.6.gz ./usr/share/man/man1/hmpack.1.gz \
        ./usr/share/man/man1/hmmesh.1.gz ./usr/share/doc/hollowmere/copyright \
        ./usr/share/doc/hollowmere/changelog.gz ./usr/share/applications/hollowmere-settings.desktop \
        ./usr/share/icons/hicolor/scalable/apps/hollowmere.svg ./usr/share/icons/hicolor/48x48/apps/hollowmere.png; do
    check "the package holds $file" grep -qF " $file" "$work/contents.txt"
done
check "the package holds AppStream metainfo" grep -qE ' \./usr/share/metainfo/[^/]+\.metainfo\.xml$' "$work/contents.txt"
check "everything lies under /usr" test -z "$(awk '$6 !~ /^\.\/usr\// && $6 != "./"' "$work/contents.txt")"
check "everything belongs to root" test -z "$(awk '$2 != "root/root"' "$work/contents.txt")"

# lintian, with every tag shown: an error or a warning fails the package; the
# informational ones left are listed in the output for whoever reads it.
lintian --fail-on error,warning --display-info --pedantic "$deb" > "$work/lintian.txt" 2>&1
code=$?
cat "$work/lintian.txt"
check "lintian passes it: no error or warning (exit $code)" \
    test "$code" -eq 0 -a -z "$(grep -E '^[EW]: ' "$work/lintian.txt")"

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get > /dev/null; then
    echo "package: not root: installing and removing the package is left out"
elif dpkg-query -W -f='${Status}' hollowmere 2>/dev/null | grep -q "ok installed"; then
    echo "package: hollowmere is already installed on this machine; left as it is"
else
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq -o DPkg::Lock::Timeout=120 "$deb" > "$work/apt.txt" 2>&1
    code=$?
    installed_here=1
    check "apt-get install ./${deb##*/} succeeds" test "$code" -eq 0 || cat "$work/apt.txt"
    dpkg -L hollowmere > "$work/list.txt"
    files=()
    while read -r path; do
        if [ ! -d "$path" ] || [ -L "$path" ]; then files+=("$path"); fi
    done < "$work/list.txt"
    check "dpkg lists the package's files (${#files[@]})" test "${#files[@]}" -ge 8
    for path in "${files[@]}"; do
        check "$path is there" test -e "$path"
    done
    /usr/bin/hollowmere /t > "$work/t.txt" 2>&1
    check "/usr/bin/hollowmere /t exits 0" test $? -eq 0
    /usr/libexec/xscreensaver/hollowmere /t > "$work/t.txt" 2>&1
    check "/usr/libexec/xscreensaver/hollowmere /t exits 0" test $? -eq 0

    # Built for another prefix, installed into /usr: it still finds its data
    # there and shows the scene, and leaves the installed files as they were.
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
    unset XDG_CONFIG_HOME XSCREENSAVER_WINDOW
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    cd "$work" || exit 1
    HOLLOWMERE_LOG="$work/run.log" /usr/bin/hollowmere /s > "$work/run.out" 2>&1 &
    pid=$!
    pids+=("$pid")
    check "the packaged program shows a scene" scene_up "$work/run.png"
    xdotool key a
    wait_end "$pid" 30
    check "a key ends it with 0" test $? -eq 0
    check "its log shows no failure and no missing asset" clean_log "$work/run.log"
    check "the installed files are unchanged (dpkg --verify)" test -z "$(dpkg --verify hollowmere 2>&1)"

    apt-get remove -y -qq -o DPkg::Lock::Timeout=120 hollowmere > "$work/apt.txt" 2>&1
    check "apt-get remove hollowmere succeeds" test $? -eq 0 || cat "$work/apt.txt"
    installed_here=0
    left=()
    for path in "${files[@]}"; do
        if [ -e "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
    done
    check "every file is gone (left: ${left[*]})" test "${#left[@]}" -eq 0
fi

summary "package"
