#!/usr/bin/env bash
# Builds the back/forward-test stores of the installation (bf5n.dat, bf5y.dat,
# bf6n.dat, bf6y.dat: MiniLoto and Loto6, calendar factors off and on) from
# the draw files in the program folder, each only when it is missing: the
# program extends them itself after every collection. They are built here
# rather than shipped in data/ because each is about 10-16 MB, and a build
# takes seconds on the fast regression (all cores).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
tool="$build/tools/orvex_analyze"
if [ ! -x "$tool" ]; then
  echo "build-stores: $tool is missing; the program builds the stores when first asked" >&2
  exit 0
fi
for game in 5 6; do
  for divine in n y; do
    store="$build/bin/bf$game$divine.dat"
    [ -f "$store" ] && continue
    args=(--folder "$build/bin" --game "$game" --method FFM --build)
    [ "$divine" = y ] && args+=(--divine)
    echo "build-stores: building $(basename "$store") ..."
    if ! "$tool" "${args[@]}" >/dev/null 2>>"$build/build-stores.log"; then
      echo "build-stores: $(basename "$store") could not be built (see $build/build-stores.log);" \
        "the program builds it when first asked" >&2
    fi
  done
done
