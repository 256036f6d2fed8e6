#!/usr/bin/env bash
# scripts/check-layers.sh on a small tree (tests/data/layers) whose files reach
# upward in every way the compiler accepts: angle brackets, a relative path,
# the engine from the collection, the widgets from a tool, Qt in the engine;
# and modules that include each other in a loop: three in core/text (the loop
# passes through a header and its source), two in tools/.
# The tree is a git repository in which the faulty files are not tracked; a
# build folder's file with a bad include is never read.
#
#   bash tests/scripts/check_layers_test.sh <source folder>
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/orvex-layers-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/tests/data/layers/." "$work/"
git -C "$work" init -q
git -C "$work" add src/core/text/plain.h src/widgets/grid.h

set +e
bash "$source_dir/scripts/check-layers.sh" "$work" >"$work.out" 2>"$work.err"
code=$?
set -e
trap 'rm -rf "$work" "$work.out" "$work.err"' EXIT

expected='src/collect/side.cpp includes "engine/analysis/run.h" (src/engine/analysis/run.h): collect and engine/analysis stand side by side
src/core/files/relative.cpp includes "../../engine/analysis/run.h" (src/engine/analysis/run.h): engine/analysis is not below core/files
src/core/text/angle.h includes <engine/analysis/run.h> (src/engine/analysis/run.h): engine/analysis is not below core/text
src/engine/analysis/run.h: engine/analysis must not include Qt
tools/tool.cpp includes <widgets/grid.h> (src/widgets/grid.h): widgets is not below tools
loop of includes: src/core/text/ring_a -> src/core/text/ring_b -> src/core/text/ring_c -> src/core/text/ring_a (src/core/text/ring_a.h includes src/core/text/ring_b.h; src/core/text/ring_b.cpp includes src/core/text/ring_c.h; src/core/text/ring_c.h includes src/core/text/ring_a.h)
loop of includes: tools/helper -> tools/tool -> tools/helper (tools/helper.cpp includes tools/tool.h; tools/tool.h includes tools/helper.h)
5 include(s) against the layer order
2 loop(s) of includes between modules'
if [ "$code" != 1 ] || [ "$(cat "$work.err")" != "$expected" ]; then
  echo "check-layers.sh ended with $code; expected 1 and:" >&2
  echo "$expected" >&2
  echo "--- it said:" >&2
  cat "$work.err" >&2
  exit 1
fi
echo "check-layers.sh finds every upward include and every loop of the fixture"
