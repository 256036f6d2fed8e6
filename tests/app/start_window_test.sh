#!/usr/bin/env bash
# The real program as a user starts it: under a virtual display, in a program
# folder staged from data/, driven with xdotool.
#
#   start_window_test.sh <orvex-loto> <source folder> normal|missing
#
# normal:  the chart hint is answered with Return (its default, Yes) and the
#          window is ended with Alt+X; exit code 0 and set.ini holds the
#          window's settings and Info_Chart=NotForMe.
# missing: without OL6.dat the message is answered with Return and the
#          program ends by itself with exit code 0.
set -euo pipefail
exe=$1
src=$2
mode=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/orvex-loto"
for f in "$src"/data/*; do cp "$f" "$work/"; done
if [ "$mode" = missing ]; then rm "$work/OL6.dat"; fi

# A sanitizer build's leak report must name our leaks only: the X platform's
# D-Bus and fontconfig keep theirs until the process ends.
printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' > "$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# CTest runs on Qt's offscreen platform; the program needs the X display here.
env -u QT_QPA_PLATFORM timeout 120 xvfb-run -a bash "$src/tests/app/drive_window.sh" "$work" "$mode"

settings=$(tr -d '\r' < "$work/set.ini")
echo "set.ini:"
echo "$settings"
for key in LstLoto M_Width M_Height C_Width; do
  grep -q "^$key=[0-9]" <<<"$settings" || { echo "set.ini lacks $key"; exit 1; }
done
if [ "$mode" = normal ]; then
  grep -qx "Info_Chart=NotForMe" <<<"$settings" || { echo "set.ini lacks Info_Chart=NotForMe"; exit 1; }
fi
echo "ok"
