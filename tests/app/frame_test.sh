#!/usr/bin/env bash
# The real program under a window manager (openbox) on a virtual display,
# driven with xdotool (drive_frames.sh). Exits 77 (skipped) where openbox is
# not installed (scripts/install-deps.sh installs it).
#
#   frame_test.sh <orvex-loto> <source folder>
#     On a 640 x 480 screen the main window and the analysis window, the
#     latter opened from a place saved inside the screen at the screen's
#     size, have their whole frames on the screen, title bars included.
#   frame_test.sh <orvex-loto> <source folder> places
#     On a 1024 x 768 screen the analysis window opened from a saved place
#     (O_Left, O_Top: its frame's corner) stands there, and is saved where
#     it stood when closed, over three starts of the program: from the
#     screen's top edge, from a place inside, and from a place off the
#     screen, which the first start brings onto it. The chart window keeps
#     its saved outer height the same way.
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8
exe=$1
src=$2
mode=${3:-frames}
command -v openbox >/dev/null || { echo "openbox is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/orvex-loto"
for f in "$src"/data/*; do cp "$f" "$work/"; done
# No chart hint; the collection's servers refuse at once, so that the road
# asks its network question.
settings() {
  printf 'Info_Chart=NotForMe\r\nResultsHost=127.0.0.1:9\r\nMakerHost=127.0.0.1:9\r\nO_Left=%s\r\nO_Top=%s\r\nO_Width=640\r\nO_Height=480\r\nC_Height=300\r\n' \
    "$1" "$2" > "$work/set.ini"
}

if [ "$mode" != places ]; then
  settings 300 200
  env -u QT_QPA_PLATFORM timeout 120 xvfb-run -a -s '-screen 0 640x480x24' \
    bash "$src/tests/app/drive_frames.sh" "$work" 640 480
  exit
fi

fails=0
for place in 300,0 60,45 900,700; do
  echo "== from O_Left,O_Top = $place"
  settings "${place%,*}" "${place#*,}"
  env -u QT_QPA_PLATFORM timeout 300 xvfb-run -a -s '-screen 0 1024x768x24' \
    bash "$src/tests/app/drive_frames.sh" "$work" 1024 768 3 || fails=1
done
exit "$fails"
