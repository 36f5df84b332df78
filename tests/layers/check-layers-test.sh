#!/usr/bin/env bash
# check-layers-test.sh CHECKER: the include check passes a tree whose includes point down, and
# names each include that points up by file and line.
set -u
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/graphics" "$tree/mission" "$tree/shell/core" "$tree/world"
printf '#include "platform/d3d8/d3d8.h"\n#include "shell/core/Trace.h"\n#include <vector>\n' >"$tree/graphics/A.cpp"
printf '#include "world/Object.h"\n#include "graphics/A.h"\n' >"$tree/mission/M.cpp"
printf '#include "Local.h"\n' >"$tree/shell/core/Trace.cpp"

fail() {
  echo "FAILED: $1"
  echo "$out"
  exit 1
}

out=$(bash "$checker" "$tree" 2>&1) || fail "a tree whose includes point down was refused"

printf '#include "shell/core/ErrorLog.h"\n  #include "graphics/D3DState.h"\n' >"$tree/shell/core/Report.cpp"
printf '#include "world/Object.h"\n#include "mission/Mission.h"\n' >"$tree/world/Object.h"
out=$(bash "$checker" "$tree" 2>&1) && fail "includes that point up were passed"
grep -qx 'shell/core/Report.cpp:2: includes "graphics/D3DState.h": shell/core/ may not include graphics/' <<<"$out" ||
  fail "the core's include of graphics is not named"
grep -qx 'world/Object.h:2: includes "mission/Mission.h": world/ may not include mission/' <<<"$out" ||
  fail "the world's include of the mission is not named"
[ "$(grep -c 'may not include' <<<"$out")" -eq 2 ] || fail "an include that points down was named"
echo "check-layers-test: passed"
