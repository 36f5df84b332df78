#!/usr/bin/env bash
# fresh-machine.sh [ROOT]: checks that the README's commands work on a fresh Debian 12 machine.
# Builds a minimal Debian 12 (bookworm) root with debootstrap in ROOT (default
# /var/tmp/brakmoor-fresh-debian12; a root an earlier run made is emptied and built again, any
# other folder must be new or empty; either way only root may change it and the folder that holds
# it), copies a clean clone of the committed HEAD into it and, as root in a chroot, runs the test
# command, then the run command until the game has been up for a while. Needs root and network
# access; takes an hour or so.
# The packages come from the mirror this machine's apt uses for bookworm (debootstrap's own default
# when none is found); set BRAKMOOR_DEBIAN_MIRROR to use another one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
target=$(realpath -m "${1:-/var/tmp/brakmoor-fresh-debian12}")
# The first bookworm mirror in this machine's apt sources (one-line or deb822 form), else nothing.
host_mirror() {
  {
    awk '$1 == "deb" && $3 ~ /^bookworm/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null
    awk '/^URIs:/ { uri = $2 } /^Suites:/ && / bookworm( |$)/ && uri != "" { print uri; exit }' \
      /etc/apt/sources.list.d/*.sources 2>/dev/null
  } | head -n 1
}
mirror=${BRAKMOOR_DEBIAN_MIRROR:-$(host_mirror)}
game_seconds=20
# Written into every root this script builds in: the mark that lets a later run empty it.
marker=.brakmoor-fresh-root

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-machine.sh needs root (debootstrap and chroot)" >&2
  exit 2
fi
# Whatever the caller's mask, nothing this script makes may be written to by others.
umask 022
case "$target" in
  / | "$root" | "$root"/*)
    echo "fresh-machine.sh: choose a root outside the project folder, not $target" >&2
    exit 2
    ;;
esac

# refuse LINE [MORE LINES...]: says why the root cannot be used and stops.
refuse() {
  echo "fresh-machine.sh: $1" >&2
  shift
  [ $# -eq 0 ] || printf '%s\n' "$@" >&2
  exit 2
}
refuse_foreign() {
  refuse "$target already exists and was not made by this script; nothing was removed." \
    "Choose a new or an empty folder for the root, or remove this one yourself."
}
# others_can_change DIR [sticky]: why someone other than root can change what DIR holds: it belongs
# to another user, or its group or others may write to it (allowed with "sticky" when DIR has the
# sticky bit, which keeps others from moving root's entries). Nothing when only root can.
others_can_change() {
  local owner mode
  owner=$(stat -c %u "$1")
  mode=$((8#$(stat -c %a "$1")))
  if [ "$owner" -ne 0 ]; then
    echo "belongs to $(stat -c %U "$1") (uid $owner), not to root"
  elif ((mode & 8#022)) && ! { [ "${2:-}" = sticky ] && ((mode & 8#1000)); }; then
    printf 'may be written to by its group or by others (mode %04o)\n' "$mode"
  fi
}
# mounted_under DIR: whether anything is mounted at DIR or under it. /proc/mounts writes a space,
# tab, newline or backslash in a mount point as \040, \011, \012 or \134; the points are compared
# decoded, byte by byte.
mounted_under() {
  dir=$1 LC_ALL=C awk '
    function decoded(s, out, i, code) {
      out = ""
      while ((i = index(s, "\\")) > 0) {
        code = substr(s, i + 1, 3)
        if (code ~ /^[0-7][0-7][0-7]$/) {
          out = out substr(s, 1, i - 1) sprintf("%c", substr(code, 1, 1) * 64 + substr(code, 2, 1) * 8 + substr(code, 3, 1))
          s = substr(s, i + 4)
        } else {
          out = out substr(s, 1, i)
          s = substr(s, i + 1)
        }
      }
      return out s
    }
    { point = decoded($2) }
    point == ENVIRON["dir"] || index(point, ENVIRON["dir"] "/") == 1 { found = 1 }
    END { exit !found }' /proc/mounts
}

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}
trap unmount_all EXIT
mount_into() { # mount_into OPTIONS... SOURCE DIR
  local dir=${*: -1}
  mkdir -p "$dir"
  mount "$@"
  mounted+=("$dir")
}
in_root() { # in_root COMMAND: runs a shell command in the root with a fresh login's environment
  chroot "$target" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$1"
}

# The root is built only in a folder that root owns and no one else may write to, held by a folder
# where no one else can put another in its place: root's, and closed to others unless it is sticky
# like /var/tmp. A new root is made here, by root; an existing one is used only when it is empty or
# this script made it (it holds the marker), and a marked one is emptied, never while something is
# still mounted in it. Nothing is written into a folder that is refused.
parent=$(dirname "$target")
if [ ! -d "$parent" ] || [ -L "$parent" ]; then
  refuse "$parent, the folder to hold the root, does not exist; nothing was written." \
    "Make it first (as root), or choose a root in an existing folder such as /var/tmp."
fi
reason=$(others_can_change "$parent" sticky)
if [ -n "$reason" ]; then
  refuse "$parent, the folder that holds the root, $reason; nothing was written into it." \
    "Choose a root in a folder that only root can change, such as /var/tmp."
fi
if [ -e "$target" ] || [ -L "$target" ]; then
  if [ ! -d "$target" ] || [ -L "$target" ]; then
    refuse_foreign
  fi
  reason=$(others_can_change "$target")
  if [ -n "$reason" ]; then
    refuse "$target $reason; nothing was written into it." \
      "Choose a new folder for the root, or an empty one that only root owns and can write to."
  fi
  if [ -f "$target/$marker" ]; then
    if mounted_under "$target"; then
      refuse "something is still mounted under $target; nothing was removed."
    fi
    find "$target" -mindepth 1 -maxdepth 1 -exec rm -rf --one-file-system {} +
  elif [ -n "$(ls -A "$target")" ]; then
    refuse_foreign
  fi
elif ! mkdir -m 0755 "$target"; then
  # Someone else made it between the check and now.
  refuse "$target appeared while the root was being made; nothing was written into it." \
    "Choose a new folder for the root."
fi
touch "$target/$marker"

if ! command -v debootstrap >/dev/null; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

echo "== debootstrap bookworm into $target"
debootstrap --variant=minbase bookworm "$target" ${mirror:+"$mirror"}

echo "== clean clone of $(git -C "$root" rev-parse --short HEAD)"
clone="$target/root/brakmoor-dazu"
git clone --quiet --no-hardlinks "$root" "$clone"
git -C "$clone" checkout --quiet --detach "$(git -C "$root" rev-parse HEAD)"
rm -rf "$clone/.git"

cp /etc/resolv.conf "$target/etc/resolv.conf"
mount_into -t proc proc "$target/proc"
mount_into -t sysfs sysfs "$target/sys"
mount_into --bind /dev "$target/dev"
mount_into --bind /dev/pts "$target/dev/pts"

status=0
echo "== test command: bash scripts/test.sh"
if in_root 'cd /root/brakmoor-dazu && bash scripts/test.sh'; then
  tests=passed
else
  tests="FAILED ($?)"
  status=1
fi

# The run command ends by starting the game, which runs until it is closed: it counts as working
# when the game is still up after a while (headless, like the tests).
echo "== run command: bash scripts/run.sh"
if in_root "cd /root/brakmoor-dazu
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
  bash scripts/run.sh &
  game=\$!
  game_file=/root/brakmoor-dazu/build/release/brakmoor-dazu
  while kill -0 \$game 2>/dev/null && [ \"\$(readlink /proc/\$game/exe)\" != \"\$game_file\" ]; do
    sleep 2
  done
  for _ in \$(seq $game_seconds); do
    kill -0 \$game 2>/dev/null || break
    sleep 1
  done
  if kill -0 \$game 2>/dev/null; then
    echo \"the game ran for $game_seconds seconds\"
    kill \$game
    wait \$game || true
    exit 0
  fi
  wait \$game
  code=\$?
  echo \"the run command ended with status \$code\"
  exit 1"; then
  run=passed
else
  run="FAILED ($?)"
  status=1
fi

echo "fresh Debian 12: test command $tests, run command $run"
exit $status
