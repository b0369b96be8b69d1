#!/usr/bin/env bash
# What the desktop reads of an installation (`cmake --install` into a
# temporary prefix): the settings dialog's desktop entry and the AppStream
# metainfo, each valid for its own checker (offline), and everything they
# name installed beside them: the program, the icon at every size, the
# screenshots that the README shows; the manual pages, compressed, one for
# every program; the changelog and metainfo at the project's version.
# Usage: desktop.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.txt" 2>&1
check "cmake --install succeeds" test $? -eq 0
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

entry=$prefix/share/applications/hollowmere-settings.desktop
check "the desktop entry is installed" test -f "$entry"
desktop-file-validate "$entry" > "$work/entry.txt" 2>&1
check "desktop-file-validate passes it without a word ($(cat "$work/entry.txt"))" \
    test $? -eq 0 -a ! -s "$work/entry.txt"
key() { sed -n "s/^$1=//p" "$entry"; }
check "it is in the settings menu ($(key Categories))" grep -qE '(^|;)Settings;' <<< "$(key Categories)"
check "it starts the installed dialog ($(key Exec))" test -x "$prefix/bin/$(key Exec)"
check "its icon is ours ($(key Icon))" test "$(key Icon)" = hollowmere

# The icon in the hicolor theme: the SVG, and each PNG at its folder's size.
check "the scalable icon is an SVG" \
    test "$(xmllint --xpath 'local-name(/*)' "$prefix/share/icons/hicolor/scalable/apps/hollowmere.svg" 2>/dev/null)" = svg
for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x$size/apps/hollowmere.png
    got=$(identify -format '%m %wx%h' "$png" 2>/dev/null)
    check "the ${size}x$size icon is a PNG of that size ($got)" test "$got" = "PNG ${size}x$size"
done

metainfos=("$prefix"/share/metainfo/*.metainfo.xml)
check "one metainfo file (${metainfos[*]##*/})" test "${#metainfos[@]}" -eq 1 -a -f "${metainfos[0]}"
metainfo=${metainfos[0]}
appstreamcli validate --no-net --pedantic "$metainfo" > "$work/metainfo.txt" 2>&1
code=$?
check "appstreamcli validate --no-net passes it" test "$code" -eq 0 || cat "$work/metainfo.txt"
# Informational notes pass; anything graver fails here even if the checker
# itself lets it through.
check "and finds no error, warning or pedantic issue ($(grep -E '^[EWP]:' "$work/metainfo.txt"))" \
    test -z "$(grep -E '^[EWP]:' "$work/metainfo.txt")"
xpath() { xmllint --xpath "string($1)" "$metainfo" 2>/dev/null; }
check "the file is named after its id" test "${metainfo##*/}" = "$(xpath /component/id).metainfo.xml"
check "it launches the installed desktop entry" \
    test -f "$prefix/share/applications/$(xpath "/component/launchable[@type='desktop-id']")"
check "its release is the project's version ($(xpath /component/releases/release/@version))" \
    test "$(xpath /component/releases/release/@version)" = "$version"
shots=$(xmllint --xpath '//screenshot/image/text()' "$metainfo" 2>/dev/null)
check "it shows screenshots" test -n "$shots"
for url in $shots; do
    check "screenshot $url is an https URL" grep -q '^https://' <<< "$url"
    check "screenshot ${url##*/} is one of the README's" test -f "$source_dir/docs/snapshots/${url##*/}"
    check "and the README shows it" grep -qF "docs/snapshots/${url##*/}" "$source_dir/README.md"
done

# Every installed program has its manual page, compressed, and each formats
# without a warning.
for program in "$prefix"/bin/*; do
    pages=("$prefix"/share/man/man[16]/"${program##*/}".[16].gz)
    check "${program##*/} has a compressed manual page" test -f "${pages[0]}"
    [ -f "${pages[0]}" ] || continue
    check "${pages[0]##*/} formats without warnings" \
        test -z "$(zcat "${pages[0]}" | groff -man -ww -z 2>&1)"
done
check "no manual page is left uncompressed" test -z "$(find "$prefix/share/man" -type f ! -name '*.gz')"

doc=$prefix/share/doc/hollowmere
zcat "$doc/changelog.gz" > "$work/changelog" 2>/dev/null
changelog() { dpkg-parsechangelog -l "$work/changelog" -S "$1" 2>/dev/null; }
check "the changelog's latest entry is the project's version ($(changelog Version))" \
    test "$(changelog Version)" = "$version"
check "the metainfo's release date is the changelog's" \
    test "$(xpath /component/releases/release/@date)" = "$(date -u -d "$(changelog Date)" +%F 2>/dev/null)"
check "the copyright file is machine-readable" \
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright"
# The icon shapes credited in CREDITS.md, each under its licence there.
while read -r author; do
    check "the copyright file credits $author" grep -q "^Copyright:.*$author" "$doc/copyright"
done < <(sed -n 's/^| [a-z-]* | \([A-Za-z]*\) | .*/\1/p' "$source_dir/CREDITS.md" | grep -vx author | sort -u)
check "and gives the shapes' licence" grep -qx 'License: CC-BY-3.0' "$doc/copyright"

summary "desktop files"
