#!/usr/bin/env bash
# One command on a fresh Debian machine: install what is missing, build, run
# the whole test suite, and configure the tree without windows (the README's
# fuzz build, and with the tests) in a scratch folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
bash "$here/scripts/stage.sh"
bash "$here/scripts/configure-without-windows.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 900
