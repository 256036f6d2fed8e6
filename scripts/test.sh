#!/usr/bin/env bash
# One command on a fresh Debian machine: install what is missing, build, and run
# the whole test suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
bash "$here/scripts/stage.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 900
