#!/usr/bin/env bash
# A program that links one library below the widgets (and through it what
# that library links), with every library on its link line kept as a
# dependency (--no-as-needed): none of them may be Qt, however it came onto
# the line (a target, a file path, a flag, a CMake file read late).
#
#   bash tests/scripts/no_qt_link_test.sh <library name> <probe program>
set -euo pipefail
library=$1
probe=$2
needed=$(readelf -d "$probe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
  echo "$probe: no shared library needed; readelf read nothing" >&2
  exit 1
fi
if grep -E '^libQt' <<<"$needed" >&2; then
  echo "$library links Qt (above, the Qt libraries its probe needs)" >&2
  exit 1
fi
echo "$library links no Qt; its probe needs: $(tr '\n' ' ' <<<"$needed")"
