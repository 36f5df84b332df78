#!/usr/bin/env bash
# fresh-machine.sh [ROOT]: checks that the README's commands work on a fresh Debian 12 machine.
# Builds a minimal Debian 12 (bookworm) root with debootstrap in ROOT (default
# /var/tmp/brakmoor-fresh-debian12; a root an earlier run made is made anew, any other folder must
# be new or empty), copies a clean clone of the committed HEAD into it and, as root in a chroot,
# runs the test command, then the run command until the game has been up for a while. Needs root
# and network access; takes an hour or so.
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
# Written into every root this script makes: the mark that lets a later run remove it.
marker=.brakmoor-fresh-root

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-machine.sh needs root (debootstrap and chroot)" >&2
  exit 2
fi
case "$target" in
  / | "$root" | "$root"/*)
    echo "fresh-machine.sh: choose a root outside the project folder, not $target" >&2
    exit 2
    ;;
esac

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

# Only a root this script made (it holds the marker) is removed, and never while something is still
# mounted in it; any other existing folder is used only when it is empty.
if [ -e "$target" ]; then
  if [ -f "$target/$marker" ]; then
    if awk -v t="$target" '$2 == t || index($2, t "/") == 1 { found = 1 } END { exit !found }' \
      /proc/mounts; then
      echo "fresh-machine.sh: something is still mounted under $target" >&2
      exit 2
    fi
    rm -rf --one-file-system "$target"
  elif [ ! -d "$target" ] || [ -n "$(ls -A "$target")" ]; then
    echo "fresh-machine.sh: $target already exists and was not made by this script; nothing was removed." >&2
    echo "Choose a new or an empty folder for the root, or remove this one yourself." >&2
    exit 2
  fi
fi
mkdir -p "$target"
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
