#!/usr/bin/env bash
# Fails on an include that docs/architecture.md's table does not allow. Each folder may
# include its own folder and the folders its row names:
#
#   host/                 render/ audio/ gl/ base/ data/
#   host/<os>/            host/ and what host/ may, plus audio/<os>/ of the same OS
#                         (<os>: linux, win32, web)
#   render/               audio/ gl/ base/ data/
#   audio/                gl/ base/ data/
#   audio/<os>/           audio/ and what audio/ may
#   gl/                   base/
#   base/, data/          nothing of ours
#
# An OS folder (linux/, win32/, web/) is a row of its own: platform-free code includes none, and one
# OS never includes another's. A source file in a folder without a row fails too, so that a
# new folder comes with its row here and on the page. tools/, benchmarks/ and tests/ stand above all and are not
# checked. Headers without a folder (system headers, the generated shader texts) are free.
#
# Usage: check-layers.sh [ROOT]   (ROOT: the tree to check; the repository by default)
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

# The folders a file in folder $1 may include from, besides its own, into $may ("?" for a
# folder the table has no row for).
allowed() {
  case "$1" in
    host) may="render audio gl base data" ;;
    host/linux) may="host render audio audio/linux gl base data" ;;
    host/win32) may="host render audio audio/win32 gl base data" ;;
    host/web) may="host render audio audio/web gl base data" ;;
    render) may="audio gl base data" ;;
    audio) may="gl base data" ;;
    audio/linux | audio/win32 | audio/web) may="audio gl base data" ;;
    gl) may="base" ;;
    base | data) may="" ;;
    *) may="?" ;;
  esac
}

# The folder of a path into $folder: its first part, or its first two when it lies deeper
# (every subfolder of a layer is a row of its own: linux/, win32/).
folder_of() {
  local first=${1%%/*} rest=${1#*/}
  if [ "${rest%%/*}" != "$rest" ]; then folder="$first/${rest%%/*}"; else folder="$first"; fi
}

mapfile -t files < <(find host render audio gl base data -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "No sources found under $(pwd)"
  exit 1
fi

status=0
for file in "${files[@]}"; do
  folder_of "$file"
  allowed "$folder"
  if [ "$may" = "?" ]; then
    echo "$file: $folder/ has no row in the layer table"
    status=1
  fi
done

# Every quoted include of every file, as file:line:header.
while IFS=: read -r file line header; do
  folder_of "$file"
  own=$folder
  allowed "$own"
  [ "$may" = "?" ] && continue  # said above
  [ "${header%%/*}" = "$header" ] && continue  # no folder: not a layer of ours
  folder_of "$header"
  target=$folder
  [ "$target" = "$own" ] && continue
  ok=0
  for row in $may; do
    if [ "$row" = "$target" ]; then
      ok=1
      break
    fi
  done
  if [ $ok -eq 0 ]; then
    echo "$file:$line: $own/ may not include \"$header\" ($target/ is not in its row)"
    status=1
  fi
done < <(grep -H -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" |
         sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/\1:\2:\3/')

[ $status -eq 0 ] && echo "Layers: every include of ${#files[@]} files is allowed by its row."
exit $status
