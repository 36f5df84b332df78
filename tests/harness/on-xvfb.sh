#!/usr/bin/env bash
# on-xvfb.sh COMMAND [ARGS...]: runs the command on SDL's x11 driver inside a virtual X server of its
# own (Xvfb on the first free display), then stops the server. The command's status is the status.
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "on-xvfb.sh: Xvfb is not installed (the package xvfb; scripts/install-deps.sh installs it)" >&2
  exit 1
fi
fifo_dir=$(mktemp -d)
server=
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$fifo_dir"
}
trap stop_server EXIT
# Xvfb writes the display number it took to the descriptor -displayfd names once it accepts clients.
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$fifo_dir/display" 2>"$fifo_dir/log" &
server=$!
display=
read -r -t 30 display <"$fifo_dir/display" || true
if [ -z "$display" ]; then
  echo "on-xvfb.sh: Xvfb did not start:" >&2
  cat "$fifo_dir/log" >&2
  exit 1
fi
DISPLAY=:$display SDL_VIDEODRIVER=x11 "$@"
