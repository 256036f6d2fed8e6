#!/usr/bin/env bash
# The real program under a window manager (openbox) on a 640 x 480 virtual
# display, driven with xdotool: the main window and the analysis window, the
# latter opened from a place saved inside the screen at the screen's size,
# have their whole frames on the screen, title bars included. Exits 77
# (skipped) where openbox is not installed (scripts/install-deps.sh installs it).
#
#   frame_test.sh <orvex-loto> <source folder>
set -euo pipefail
exe=$1
src=$2
command -v openbox >/dev/null || { echo "openbox is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/orvex-loto"
for f in "$src"/data/*; do cp "$f" "$work/"; done
# No chart hint; the collection's servers refuse at once, so that the road
# asks its network question.
printf 'Info_Chart=NotForMe\r\nResultsHost=127.0.0.1:9\r\nMakerHost=127.0.0.1:9\r\nO_Left=300\r\nO_Top=200\r\nO_Width=640\r\nO_Height=480\r\n' \
  > "$work/set.ini"
env -u QT_QPA_PLATFORM timeout 120 xvfb-run -a -s '-screen 0 640x480x24' \
  bash "$src/tests/app/drive_frames.sh" "$work"
