#!/usr/bin/env bash
# One command on a fresh Debian machine: install what is missing, build, put the
# installation files into the program folder (building the back/forward-test
# stores there when they are missing) and start the program there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
bash "$here/scripts/stage.sh"
bash "$here/scripts/build-stores.sh"
cd "$build/bin"
exec ./orvex-loto "$@"
