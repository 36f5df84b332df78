#!/usr/bin/env bash
# fresh-machine-test.sh SCRIPT: the fresh-machine check removes only a root it made itself, refuses
# any other existing folder or file with a clear message and leaves it as it was, and builds into a
# new or empty folder. Stand-ins answer `id -u` with 0 and record the debootstrap call, then stop
# the script there (status 3) before it clones, mounts or runs anything.
set -u
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bin=$scratch/bin
mkdir -p "$bin"
printf '#!/bin/sh\n[ "$1" = -u ] && { echo 0; exit 0; }\nexec /usr/bin/id "$@"\n' >"$bin/id"
printf '#!/bin/sh\necho "$@" >>"%s/debootstrap.log"\nexit 3\n' "$scratch" >"$bin/debootstrap"
chmod +x "$bin/id" "$bin/debootstrap"
marker=.brakmoor-fresh-root

fail() {
  echo "FAILED: $1"
  echo "$out"
  exit 1
}
# run_check ROOT: runs the script on ROOT; sets out and rc.
run_check() {
  rm -f "$scratch/debootstrap.log"
  out=$(PATH=$bin:$PATH BRAKMOOR_DEBIAN_MIRROR=http://mirror.invalid/debian bash "$script" "$1" 2>&1)
  rc=$?
}
debootstrapped_into() {
  [ -f "$scratch/debootstrap.log" ] && grep -qxF -- "--variant=minbase bookworm $1 http://mirror.invalid/debian" "$scratch/debootstrap.log"
}

# Folders and files the script did not make: refused, untouched, nothing bootstrapped.
home=$scratch/home
mkdir -p "$home/.config"
echo precious >"$home/notes.txt"
echo setting >"$home/.config/app"
echo data >"$scratch/a-file"
for given in "$home" "$scratch/a-file"; do
  run_check "$given"
  [ "$rc" -eq 2 ] || fail "$given was not refused (status $rc)"
  grep -qF "fresh-machine.sh: $given already exists and was not made by this script; nothing was removed." <<<"$out" ||
    fail "the refusal of $given does not say why"
  [ ! -f "$scratch/debootstrap.log" ] || fail "debootstrap ran into $given"
done
[ "$(cat "$home/notes.txt")" = precious ] && [ "$(cat "$home/.config/app")" = setting ] ||
  fail "a refused folder was changed"
[ "$(ls -A "$home")" = "$(printf '.config\nnotes.txt')" ] || fail "a refused folder was changed"
[ "$(cat "$scratch/a-file")" = data ] || fail "a refused file was changed"

# A root an earlier run made: removed with everything in it, then made anew and marked.
old=$scratch/old-root
mkdir -p "$old/etc"
touch "$old/$marker" "$old/etc/left-over"
run_check "$old"
[ "$rc" -eq 3 ] || fail "the earlier run's root was not built again (status $rc)"
debootstrapped_into "$old" || fail "debootstrap was not called on the earlier run's root"
[ ! -e "$old/etc/left-over" ] || fail "the earlier run's root was not removed first"
[ -f "$old/$marker" ] || fail "the root made anew carries no marker"

# A new folder and an empty one: built into and marked, so that a later run may remove them.
mkdir "$scratch/empty"
for given in "$scratch/new/root" "$scratch/empty"; do
  run_check "$given"
  [ "$rc" -eq 3 ] || fail "$given was not built into (status $rc)"
  debootstrapped_into "$given" || fail "debootstrap was not called on $given"
  [ -f "$given/$marker" ] || fail "$given carries no marker"
done
echo "fresh-machine-test: passed"
