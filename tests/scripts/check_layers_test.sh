#!/usr/bin/env bash
# scripts/check-layers.sh on a small tree (tests/data/layers) whose files reach
# upward in every way the compiler accepts: angle brackets, a relative path,
# the engine from the collection, the widgets from a tool, Qt in the engine.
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
5 include(s) against the layer order'
if [ "$code" != 1 ] || [ "$(cat "$work.err")" != "$expected" ]; then
  echo "check-layers.sh ended with $code; expected 1 and:" >&2
  echo "$expected" >&2
  echo "--- it said:" >&2
  cat "$work.err" >&2
  exit 1
fi
echo "check-layers.sh finds every upward include of the fixture"
