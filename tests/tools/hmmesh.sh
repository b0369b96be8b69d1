#!/usr/bin/env bash
# The mesh tool as a user runs it: the printed tree for a file on disk and for
# an archive entry, in every X-file form, and one line on stderr with status 1
# for whatever does not load.
# Usage: hmmesh.sh HMMESH HMPACK SEEDS   (SEEDS: a folder of X files in each form)
set -u
hmmesh=${1:?usage: hmmesh.sh HMMESH HMPACK SEEDS}
hmpack=${2:?usage: hmmesh.sh HMMESH HMPACK SEEDS}
seeds=${3:?usage: hmmesh.sh HMMESH HMPACK SEEDS}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    failed=$((failed + 1))
    echo "FAIL: $1" >&2
}
# expect NAME STATUS STDOUT-FILE COMMAND...: status, stdout and, on failure,
# exactly one line on stderr.
expect() {
    local name=$1 status=$2 wanted=$3
    shift 3
    "$@" >"$work/out" 2>"$work/err"
    local actual=$?
    [ "$actual" -eq "$status" ] || { fail "$name: exit status $actual, expected $status"; return; }
    if [ "$status" -eq 0 ]; then
        diff -u "$wanted" "$work/out" >&2 || fail "$name: output differs"
    else
        [ ! -s "$work/out" ] || fail "$name: printed to stdout"
        [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: not one line on stderr"
    fi
}

cat >"$work/seed-tree" <<'TREE'
frame root
  frame Body matrix=1,0,0,0,0,1,0,0,0,0,1,0,0,5,0,1
    frame Wing
      mesh quad vertices=4 indices=9 bounds=0,0,0,1,1,0
  mesh loose vertices=3 indices=3 bounds=0,0,0,1,1,0
TREE
mkdir -p "$work/pack/Scene02"
for form in text binary32 binary64 textzip binaryzip; do
    expect "$form file" 0 "$work/seed-tree" "$hmmesh" "$seeds/$form.x"
    cp "$seeds/$form.x" "$work/pack/Scene02/$form.x"
done

# Nothing but identity frames and a mesh straight under the root.
printf 'xof 0303txt 0032\nFrame A { Frame B { } }\nMesh Tri { 3; 0;0;0;, 2;0;0;, 0;-1;4;; 1; 3;0,1,2;; }\n' >"$work/plain.x"
cat >"$work/plain-tree" <<'TREE'
frame root
  frame A
    frame B
  mesh Tri vertices=3 indices=3 bounds=0,-1,0,2,0,4
TREE
expect "identity frames and a loose mesh" 0 "$work/plain-tree" "$hmmesh" "$work/plain.x"
cp "$work/plain.x" "$work/pack/Plain.x"

"$hmpack" pack "$work/pack" "$work/resource.dat" || fail "packing the fixtures"
expect "archive entry" 0 "$work/seed-tree" "$hmmesh" "$work/resource.dat" "Scene02/BinaryZip.x"
expect "archive entry named in other case" 0 "$work/plain-tree" "$hmmesh" "$work/resource.dat" 'PLAIN.X'

printf 'xof 0303txt 0032\nFrame A {' >"$work/cut.x"
printf 'not an x file at all' >"$work/junk.x"
expect "truncated file" 1 /dev/null "$hmmesh" "$work/cut.x"
expect "not an X file" 1 /dev/null "$hmmesh" "$work/junk.x"
expect "missing file" 1 /dev/null "$hmmesh" "$work/missing.x"
[ ! -e "$work/missing.x" ] || fail "a missing file was created"
expect "missing entry" 1 /dev/null "$hmmesh" "$work/resource.dat" "Scene02/none.x"
expect "not an archive" 1 /dev/null "$hmmesh" "$work/junk.x" "a.x"
# The loader leaves out a frame or mesh it cannot read and still succeeds;
# the tool must not print the rest as if the file were whole.
long=$(printf 'n%.0s' $(seq 1 80))
while IFS='|' read -r name named body; do
    printf 'xof 0303txt 0032\n%s\nMesh Tri { 3; 0;0;0;, 2;0;0;, 0;-1;4;; 1; 3;0,1,2;; }\n' "$body" >"$work/dropped.x"
    expect "$name" 1 /dev/null "$hmmesh" "$work/dropped.x"
    grep -q -- "$named" "$work/err" || fail "$name: the message does not name $named: $(cat "$work/err")"
done <<CASES
a vertex count of 2147483647|mesh "Huge"|Mesh Huge { 2147483647; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
the same inside a frame|mesh "Deep"|Frame A { Frame B { Mesh Deep { 2147483647; 0;0;0;; 0;; } } }
more vertices than the file holds|mesh "Short"|Mesh Short { 5; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
a mesh name longer than the loader keeps|mesh "$long"|Mesh $long { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
a frame name longer than the loader keeps|frame "$long"|Frame $long { }
CASES
mkdir -p "$work/droppack"
cp "$work/dropped.x" "$work/droppack/dropped.x"
"$hmpack" pack "$work/droppack" "$work/dropped.dat" || fail "packing the dropped fixture"
expect "a left-out node in an archive entry" 1 /dev/null "$hmmesh" "$work/dropped.dat" dropped.x

"$hmmesh" >/dev/null 2>&1
[ $? -eq 64 ] || fail "no arguments: usage status"

[ "$failed" -eq 0 ] || exit 1
echo "hmmesh: all checks passed"
