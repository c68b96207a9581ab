#!/usr/bin/env bash
# The build revision: the checkout's HEAD, following new commits; nothing for a source tree
# that is not itself a git checkout, even inside one.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_CONFIG_NOSYSTEM=1 HOME=$work GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@t

gen() { cmake -DSOURCE_DIR="$1" -DOUTPUT="$work/out.cpp" -P "$script"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/src"
git -C "$work/src" init -q
git -C "$work/src" commit -q --allow-empty -m one
gen "$work/src"
grep -q "{\"vcs.revision\", \"$(git -C "$work/src" rev-parse HEAD)\"}" "$work/out.cpp" || fail "first commit not recorded"

git -C "$work/src" commit -q --allow-empty -m two
gen "$work/src"
grep -q "{\"vcs.revision\", \"$(git -C "$work/src" rev-parse HEAD)\"}" "$work/out.cpp" || fail "new commit not recorded"

# An unchanged revision leaves the file alone, so nothing rebuilds.
before=$(stat -c %Y.%y "$work/out.cpp")
sleep 1.1
gen "$work/src"
[ "$(stat -c %Y.%y "$work/out.cpp")" = "$before" ] || fail "file rewritten without a change"

# A source archive unpacked inside some other checkout records no revision.
mkdir "$work/src/archive"
gen "$work/src/archive"
! grep -q vcs.revision "$work/out.cpp" || fail "revision recorded for a tree that is not a checkout"
mkdir "$work/plain"
gen "$work/plain"
! grep -q vcs.revision "$work/out.cpp" || fail "revision recorded outside any checkout"
echo ok
