#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own. The layers, top
# down: host (entry, OS backends), render, audio, gl, base, data. A folder may include its
# own layer and those below it; tools, benchmarks and tests stand above all and are not
# checked. Headers without a folder (system headers, the generated shader texts) are free.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    host) echo 6 ;; render) echo 5 ;; audio) echo 4 ;; gl) echo 3 ;; base) echo 2 ;; data) echo 1 ;;
    *) echo 0 ;;
  esac
}

status=0
while IFS= read -r file; do
  layer=${file%%/*}
  own=$(rank "$layer")
  while IFS=: read -r line header; do
    target=${header%%/*}
    [ "$target" = "$header" ] && continue  # no folder: not a layer of ours
    theirs=$(rank "$target")
    if [ "$theirs" -gt "$own" ]; then
      echo "$file:$line: $layer/ includes \"$header\" from the layer above it ($target/)"
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done < <(git ls-files -- 'host/*' 'render/*' 'audio/*' 'gl/*' 'base/*' 'data/*' |
         grep -E '\.(h|cpp)$')

[ $status -eq 0 ] && echo "Layers: every include points down."
exit $status
