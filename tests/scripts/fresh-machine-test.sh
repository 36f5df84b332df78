#!/usr/bin/env bash
# fresh-machine-test.sh SCRIPT: the fresh-machine check builds only in a folder that only root can
# change: it refuses, with a clear message and without writing into it, a folder another user owns,
# one its group or others may write to, one held by such a folder, one that is neither empty nor
# its own, and one that appears while it makes a new root; it makes a new root itself, 0755 and
# root's; it empties its own root (keeping the folder) unless something is mounted in it. A
# stand-in for debootstrap records how the root stands when it is called, then stops the script
# there (status 3) before it clones, mounts or runs anything.
# It runs as root in a mount namespace of its own, or as any other user as root of a user
# namespace; exit status 77 (skipped) where neither can be had.
set -u
script=$1
if [ -z "${FRESH_MACHINE_TEST_NAMESPACE:-}" ]; then
  export FRESH_MACHINE_TEST_NAMESPACE=1
  if [ "$(id -u)" -eq 0 ]; then
    # Private mounts: the mount cases' mounts never reach the machine and end with the test.
    unshare --mount --propagation private true 2>/dev/null &&
      exec unshare --mount --propagation private bash "$0" "$@"
    FRESH_MACHINE_TEST_NAMESPACE=none exec bash "$0" "$@"
  fi
  unshare --map-root-user --mount true 2>/dev/null && exec unshare --map-root-user --mount bash "$0" "$@"
  echo "fresh-machine-test: skipped: needs root or a user namespace (unshare --map-root-user)"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bin=$scratch/bin
mkdir -p "$bin"
marker=.brakmoor-fresh-root
cat >"$bin/debootstrap" <<EOF
#!/bin/sh
target=\$3
echo "\$@" >>"$scratch/debootstrap.log"
stat -c '%u %a' "\$target" >"$scratch/root-at-debootstrap"
[ -f "\$target/$marker" ] && stat -c 'marked %a' "\$target/$marker" >>"$scratch/root-at-debootstrap"
exit 3
EOF
chmod +x "$bin/debootstrap"

fail() {
  echo "FAILED: $1"
  echo "$out"
  exit 1
}
# run_check ROOT [PATH FIRST]: runs the script on ROOT under a wide-open mask; sets out and rc.
run_check() {
  rm -f "$scratch/debootstrap.log" "$scratch/root-at-debootstrap"
  out=$(umask 000 && PATH=${2:-$bin}:$PATH BRAKMOOR_DEBIAN_MIRROR=http://mirror.invalid/debian \
    bash "$script" "$1" 2>&1)
  rc=$?
}
debootstrapped_into() {
  [ -f "$scratch/debootstrap.log" ] &&
    grep -qxF -- "--variant=minbase bookworm $1 http://mirror.invalid/debian" "$scratch/debootstrap.log"
}
# refused ROOT MESSAGE: the run stopped with status 2 and the message, and never reached debootstrap.
refused() {
  [ "$rc" -eq 2 ] || fail "$1 was not refused (status $rc)"
  grep -qF -- "fresh-machine.sh: $2" <<<"$out" || fail "the refusal of $1 does not say: $2"
  [ ! -f "$scratch/debootstrap.log" ] || fail "debootstrap ran into $1"
}
# built ROOT OWNER_AND_MODE: debootstrap was called on ROOT, which then stood so, with a marker
# only root may write to.
built() {
  [ "$rc" -eq 3 ] || fail "$1 was not built into (status $rc)"
  debootstrapped_into "$1" || fail "debootstrap was not called on $1"
  [ "$(cat "$scratch/root-at-debootstrap")" = "$(printf '%s\nmarked 644' "$2")" ] ||
    fail "$1 stood as '$(cat "$scratch/root-at-debootstrap")' when debootstrap started, not '$2' and marked 644"
}

# Folders and files the script did not make: refused, untouched, nothing bootstrapped.
home=$scratch/home
mkdir -p "$home/.config"
echo precious >"$home/notes.txt"
echo setting >"$home/.config/app"
echo data >"$scratch/a-file"
for given in "$home" "$scratch/a-file"; do
  run_check "$given"
  refused "$given" "$given already exists and was not made by this script; nothing was removed."
done
[ "$(cat "$home/notes.txt")" = precious ] && [ "$(cat "$home/.config/app")" = setting ] ||
  fail "a refused folder was changed"
[ "$(ls -A "$home")" = "$(printf '.config\nnotes.txt')" ] || fail "a refused folder was changed"
[ "$(cat "$scratch/a-file")" = data ] || fail "a refused file was changed"

# Empty folders that someone other than root may write to (the default root lies where every user
# may make folders): refused, left empty and as they were.
while read -r mode bits; do
  given=$scratch/open-$mode
  mkdir "$given"
  chmod "$mode" "$given"
  run_check "$given"
  refused "$given" "$given may be written to by its group or by others (mode $bits); nothing was written into it."
  [ -z "$(ls -A "$given")" ] && [ "$(stat -c %a "$given")" = "$mode" ] || fail "the refused $given was changed"
done <<'MODES'
775 0775
757 0757
777 0777
MODES
given=$scratch/foreign
mkdir -m 0755 "$given"
if chown 65534 "$given" 2>/dev/null; then
  run_check "$given"
  refused "$given" "$given belongs to $(stat -c %U "$given") (uid 65534), not to root; nothing was written into it."
  [ -z "$(ls -A "$given")" ] || fail "something was written into the foreign $given"
else
  echo "fresh-machine-test: the folder of another user is not tried: chown to another user needs real root"
fi

# The folder that holds the root: others may not be able to swap the root, unless it is sticky.
mkdir -m 0777 "$scratch/shared"
run_check "$scratch/shared/root"
refused "$scratch/shared/root" \
  "$scratch/shared, the folder that holds the root, may be written to by its group or by others (mode 0777); nothing was written into it."
[ ! -e "$scratch/shared/root" ] || fail "a root was made in a folder others may write to"
chmod 1777 "$scratch/shared"
run_check "$scratch/shared/root"
built "$scratch/shared/root" "0 755"
run_check "$scratch/no-such/root"
refused "$scratch/no-such/root" "$scratch/no-such, the folder to hold the root, does not exist; nothing was written."

# A root an earlier run made: emptied (the folder itself, its owner and mode stay), then marked
# again and built into.
old=$scratch/old-root
mkdir -m 0750 "$old"
mkdir "$old/etc"
touch "$old/$marker" "$old/etc/left-over" "$old/.hidden"
inode=$(stat -c %i "$old")
run_check "$old"
built "$old" "0 750"
[ "$(ls -A "$old")" = "$marker" ] || fail "the earlier run's root was not emptied first"
[ "$(stat -c %i "$old")" = "$inode" ] || fail "the earlier run's root was made anew, not emptied"

# A new root, under a caller's mask that lets anyone write: made by root, 0755, and marked. An empty
# folder of root's: built into as it is, and marked.
run_check "$scratch/new-root"
built "$scratch/new-root" "0 755"
mkdir -m 0700 "$scratch/empty"
run_check "$scratch/empty"
built "$scratch/empty" "0 700"

# A folder that someone else makes between the check and the script's own mkdir is not used.
race=$scratch/race-bin
mkdir "$race"
cat >"$race/mkdir" <<EOF
#!/bin/sh
for last; do :; done
[ "\$last" = "$scratch/raced" ] && /bin/mkdir -m 0777 "\$last"
exec /bin/mkdir "\$@"
EOF
chmod +x "$race/mkdir"
run_check "$scratch/raced" "$race:$bin"
refused "$scratch/raced" "$scratch/raced appeared while the root was being made; nothing was written into it."
[ -z "$(ls -A "$scratch/raced")" ] || fail "something was written into the folder that appeared"

# Something still mounted in an earlier run's root, also where the path holds characters that
# /proc/mounts writes escaped: refused, and nothing removed.
if [ "$FRESH_MACHINE_TEST_NAMESPACE" = none ]; then
  echo "fresh-machine-test: the mount check is not tried: no mount namespace of its own to mount in"
else
  for name in 'old root' 'old	root' 'old\root'; do
    given=$scratch/$name
    mkdir -p "$given/proc"
    touch "$given/$marker" "$given/left-over"
    mount -t tmpfs tmpfs "$given/proc" || fail "cannot mount in $given"
    touch "$given/proc/mounted-file"
    run_check "$given"
    refused "$given" "something is still mounted under $given; nothing was removed."
    [ -f "$given/left-over" ] && [ -f "$given/proc/mounted-file" ] || fail "files were removed from $given"
    umount "$given/proc"
  done
fi
echo "fresh-machine-test: passed"
