#!/usr/bin/env bash
# Runs inside xvfb-run (see start_window_test.sh): starts the program in the
# folder, answers the first message box with Return and, in the normal mode,
# ends the main window with Alt+X. Exits with the program's exit code.
set -uo pipefail
work=$1
mode=$2
cd "$work"
./orvex-loto &
pid=$!

# The message boxes are captioned with the application's name alone.
box=$(xdotool search --sync --onlyvisible --name '^Orvex Loto$' | head -n 1)
echo "message box: window $box"
xdotool windowfocus --sync "$box"
xdotool key Return
while xdotool search --onlyvisible --name '^Orvex Loto$' >/dev/null 2>&1; do sleep 0.2; done

if [ "$mode" = normal ]; then
  main=$(xdotool search --sync --onlyvisible --name 'Orvex Loto' | head -n 1)
  echo "main window: window $main"
  xdotool windowfocus --sync "$main"
  xdotool key alt+x
fi

wait "$pid"
rc=$?
echo "exit code $rc"
exit "$rc"
