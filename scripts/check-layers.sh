#!/usr/bin/env bash
# The layer order of the source folders (docs/architecture.md), checked on the
# include lines: a file includes only files of its own folder and of folders
# below it, the engine and the collection never include each other, and no
# folder below the widgets includes a Qt header.
#
#   bash scripts/check-layers.sh [repository folder]
#
# A folder missing from the table below is an error too: a new folder gets
# its place here. CTest runs this as LayerOrder.
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

# folder  rank  column (engine and collect are side by side: neither may
# include the other; "-" is shared by everyone above it)
table='
core/threads       0  -
core/time          1  -
core/text          2  -
core/files         3  -
core/messages      4  -
core/packing       5  -
core/cipher        6  -
core/draws         7  -
core/batch         8  -
platform          10  -
platform/qt       11  -
engine/context    20  engine
engine/almanac    21  engine
engine/regression 22  engine
engine/factors    23  engine
engine/stores     24  engine
engine/methods    25  engine
engine/analysis   26  engine
collect           20  collect
widgets           30  -
collect/windows   31  -
ui                32  -
app               40  -
'
declare -A rank column
while read -r f r c; do
  [ -n "$f" ] || continue
  rank[$f]=$r
  column[$f]=$c
done <<<"$table"

# Folders whose files may not include Qt.
no_qt='^(core/|platform$|engine/|collect$)'

faults=0
fault() { echo "$1" >&2; faults=$((faults + 1)); }

while IFS= read -r file; do
  case $file in
    src/*) rel=${file#src/} ;;
    *) rel=$file ;;
  esac
  from=$(dirname "$rel")
  if [ -z "${rank[$from]:-}" ]; then
    fault "$file: folder $from has no place in the layer table of scripts/check-layers.sh"
    continue
  fi
  while IFS= read -r line; do
    inc=${line#*\"}
    inc=${inc%%\"*}
    [ -f "src/$inc" ] || continue
    to=$(dirname "$inc")
    [ "$to" = "$from" ] && continue
    if [ -z "${rank[$to]:-}" ]; then
      fault "$file includes $inc: folder $to has no place in the layer table"
    elif [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
      fault "$file includes $inc: $to is not below $from"
    elif [ "${column[$from]}" != "-" ] && [ "${column[$to]}" != "-" ] &&
         [ "${column[$from]}" != "${column[$to]}" ]; then
      fault "$file includes $inc: $from and $to stand side by side"
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
  if [[ $from =~ $no_qt ]] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
    fault "$file: $from must not include Qt"
  fi
done < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'app/*.h' 'app/*.cpp' 2>/dev/null ||
         find src app -name '*.h' -o -name '*.cpp')

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) against the layer order" >&2
  exit 1
fi
echo "layer order kept"
