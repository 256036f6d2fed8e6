#!/usr/bin/env bash
# Puts the installation files of data/ into the program folder (build/bin),
# leaving alone any file that is already there: the program updates its draw
# files and test stores, and a developer's run must not lose them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
mkdir -p "$build/bin"
for f in "$here"/data/*; do
  [ -f "$f" ] || continue
  case "$(basename "$f")" in README*) continue ;; esac
  cp -n "$f" "$build/bin/" 2>/dev/null || true
done
