#!/usr/bin/env bash
# check-layers.sh [ROOT]: fails when an #include "..." in the game, the platform or the tools points
# up the stack. Each folder may include itself and the folders listed for it below; tests/ may
# include anything. Prints every offending file and line.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

# folder: the folders its files may include besides its own (most specific folder first).
allowed_table='
platform:
shell/core: platform
graphics: platform shell/core
input: platform shell/core graphics
audio: platform shell/core graphics
world: platform shell/core graphics audio
mission: platform shell/core graphics input audio world
screens: platform shell/core graphics input audio world
shell: platform shell/core graphics input audio world mission screens
tools: platform shell/core
'

folders=()
for folder in platform shell graphics input audio world mission screens tools; do
  if [ -d "$folder" ]; then folders+=("$folder"); fi
done
[ ${#folders[@]} -gt 0 ] || { echo "check-layers: no source folders in $root"; exit 1; }

find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.inc' \) | sort |
  xargs -r grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' 2>/dev/null |
  awk -v table="$allowed_table" '
    BEGIN {
      n = split(table, rows, "\n")
      for (i = 1; i <= n; ++i) {
        if (rows[i] !~ /:/) continue
        folder = rows[i]; sub(/:.*/, "", folder)
        list = rows[i]; sub(/^[^:]*:/, "", list)
        folders[++count] = folder
        allowed[folder] = folder " " list
      }
    }
    # The most specific folder of the table that holds path, or "" when none does.
    function layer_of(path,    i, best) {
      best = ""
      for (i = 1; i <= count; ++i)
        if (index(path, folders[i] "/") == 1 && length(folders[i]) > length(best))
          best = folders[i]
      return best
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      target = rest; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
      if (index(target, "/") == 0) next   # a header beside the file, or a library header
      from = layer_of(file)
      to = layer_of(target)
      if (from == "" || to == "") next
      split(allowed[from], permitted, " ")
      ok = 0
      for (p in permitted) if (permitted[p] == to) ok = 1
      if (!ok) {
        printf "%s:%s: includes \"%s\": %s/ may not include %s/\n", file, line, target, from, to
        bad++
      }
    }
    END {
      if (bad) { printf "%d include(s) point up the stack\n", bad; exit 1 }
      print "layers: every include points down the stack"
    }'
