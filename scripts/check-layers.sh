#!/usr/bin/env bash
# The layer order of the source folders (docs/architecture.md), checked on the
# include lines: a file includes only files of its own folder and of folders
# below it, the engine and the collection never include each other, and the
# core, the platform (platform/qt aside), the engine and the collection
# include no Qt header. No modules include each other in a loop, of any
# length, in any folder (a module is a source and its header: a.h and a.cpp
# beside it).
#
#   bash scripts/check-layers.sh [repository folder]
#
# Every source and header under src/, app/ and tools/ is read, whether git
# tracks it or not (build folders, build*/, left out). Each include, in quotes
# or angle brackets, is resolved as the compiler finds it: a quoted name first
# beside the including file, then below src/ (the include folder of every
# target); a bracketed one below src/. Relative names ("../../engine/…") are
# followed. An include that names no file there (the standard library, Qt,
# other libraries) is not a layer's.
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
tools             28  -
tools/qt          28  -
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
# The includes between modules: "module<TAB>module<TAB>file<TAB>included file".
module_edges=
fault() { echo "$1" >&2; faults=$((faults + 1)); }

# The path $1 (relative to the root) without "." and ".." parts, in
# `normalised`; fails when it leaves the root.
normalise() {
  local part
  local -a parts out=()
  IFS=/ read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    case $part in
      '' | .) ;;
      ..)
        [ ${#out[@]} -gt 0 ] || return 1
        unset 'out[${#out[@]}-1]'
        ;;
      *) out+=("$part") ;;
    esac
  done
  normalised=
  for part in "${out[@]}"; do normalised+=${normalised:+/}$part; done
}

# The layer folder of a file of src/, app/ or tools/, in `layer`.
layer_of() {
  layer=${1#src/}
  layer=${layer%/*}
}

# The file an include names (relative to the root), in `target`; fails for
# one that names no file of src/, app/ or tools/.
resolve() {
  local file=$1 quote=$2 name=$3 candidate
  local -a candidates=()
  case $name in /*) return 1 ;; esac
  [ "$quote" = '"' ] && candidates+=("${file%/*}/$name")
  candidates+=("src/$name")
  for candidate in "${candidates[@]}"; do
    normalise "$candidate" || continue
    [ -f "$normalised" ] || continue
    case $normalised in
      src/* | app/* | tools/*) target=$normalised; return 0 ;;
      *) return 1 ;;
    esac
  done
  return 1
}

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'

while IFS= read -r file; do
  file=${file#./}
  layer_of "$file"
  from=$layer
  if [ -z "${rank[$from]:-}" ]; then
    fault "$file: folder $from has no place in the layer table of scripts/check-layers.sh"
    continue
  fi
  qt=0
  while IFS= read -r line; do
    [[ $line =~ $include_line ]] || continue
    quote=${BASH_REMATCH[1]}
    name=${BASH_REMATCH[2]}
    [[ $name == Q* ]] && qt=1
    resolve "$file" "$quote" "$name" || continue
    [ "${target%.*}" = "${file%.*}" ] ||
      module_edges+="${file%.*}"$'\t'"${target%.*}"$'\t'"$file"$'\t'"$target"$'\n'
    layer_of "$target"
    to=$layer
    [ "$to" = "$from" ] && continue
    if [ "$quote" = '"' ]; then shown="\"$name\""; else shown="<$name>"; fi
    if [ -z "${rank[$to]:-}" ]; then
      fault "$file includes $shown ($target): folder $to has no place in the layer table"
    elif [ "${column[$from]}" != "-" ] && [ "${column[$to]}" != "-" ] &&
         [ "${column[$from]}" != "${column[$to]}" ]; then
      fault "$file includes $shown ($target): $from and $to stand side by side"
    elif [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
      fault "$file includes $shown ($target): $to is not below $from"
    fi
  done < <(grep -E "$include_line" "$file")
  if [[ $from =~ $no_qt ]] && [ "$qt" = 1 ]; then
    fault "$file: $from must not include Qt"
  fi
done < <(find src app tools -type d -name 'build*' -prune -o \
              -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print 2>/dev/null |
         LC_ALL=C sort)

# Each set of modules that reach each other through includes, named once, by
# the shortest loop through its first module (in C order) and the include
# of each step.
loops=$(printf '%s' "$module_edges" | LC_ALL=C sort -u | awk -F '\t' '
  !(($1, $2) in seen) {
    seen[$1, $2] = 1
    adj[$1, ++deg[$1]] = $2
    how[$1, $2] = $3 " includes " $4
    if (!($1 in known)) { known[$1] = 1; node[++n] = $1 }
  }
  END {
    # node[] is in C order (the edges came sorted); only a module that
    # includes another can lie on a loop.
    for (i = 1; i <= n; i++) {
      v = node[i]
      head = 1; tail = 0; queue[++tail] = v
      while (head <= tail) {
        u = queue[head++]
        for (k = 1; k <= deg[u]; k++) {
          w = adj[u, k]
          if (!((v, w) in reach)) { reach[v, w] = 1; queue[++tail] = w }
        }
      }
    }
    for (i = 1; i <= n; i++) {
      v = node[i]
      if ((v in done) || !((v, v) in reach)) continue
      for (j = 1; j <= n; j++) {
        u = node[j]
        if (u == v || ((v, u) in reach && (u, v) in reach)) { member[v, u] = 1; done[u] = 1 }
      }
      # The shortest way from v back to v inside its set.
      split("", parent)
      head = 1; tail = 0; queue[++tail] = v; last = ""
      while (head <= tail && last == "") {
        u = queue[head++]
        for (k = 1; k <= deg[u]; k++) {
          w = adj[u, k]
          if (w == v) { last = u; break }
          if (((v, w) in member) && !(w in parent)) { parent[w] = u; queue[++tail] = w }
        }
      }
      path = v; steps = how[last, v]
      for (u = last; u != v; u = parent[u]) {
        path = u " -> " path
        steps = how[parent[u], u] "; " steps
      }
      print "loop of includes: " v " -> " path " (" steps ")"
    }
  }')
loop_count=0
if [ -n "$loops" ]; then
  echo "$loops" >&2
  loop_count=$(printf '%s\n' "$loops" | wc -l)
fi

[ "$faults" -gt 0 ] && echo "$faults include(s) against the layer order" >&2
[ "$loop_count" -gt 0 ] && echo "$loop_count loop(s) of includes between modules" >&2
if [ "$faults" -gt 0 ] || [ "$loop_count" -gt 0 ]; then
  exit 1
fi
echo "layer order kept, no loop of includes"
