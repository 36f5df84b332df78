#!/usr/bin/env bash
# Installs what is missing, builds the game in release mode with its content, records the
# installation folder and starts the game. Arguments are passed to the game ("-d5" traces).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DBRAKMOOR_TESTS=OFF -DBRAKMOOR_BENCHMARKS=OFF
content="$build/content/full"
if [ -x "$build/tools/brakmoor-registry" ]; then
  "$build/tools/brakmoor-registry" set-location "$content"
fi
exec "$build/brakmoor-dazu" "$@"
