#!/usr/bin/env bash
# Runs inside xvfb-run (see start_window_test.sh): starts the program in the
# folder, answers the first message box with Return and, in the normal mode,
# ends the main window with Alt+X. Exits with the program's exit code.
set -uo pipefail
work=$1
mode=$2
# The window titles are matched as UTF-8, whatever locale the caller had.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LANGUAGE
cd "$work"
./orvex-loto &
pid=$!

# The first shown window whose name matches; the program is ended when none comes.
source "$(dirname "${BASH_SOURCE[0]}")/find_window.sh"
find() {
  find_window "$1" || { kill "$pid" 2>/dev/null; exit 1; }
}

# The message boxes are captioned with the application's name alone.
box=$(find '^Orvex Loto$') || exit 1
echo "message box: window $box"
xdotool windowfocus --sync "$box"
xdotool key Return
while xdotool search --onlyvisible --name '^Orvex Loto$' >/dev/null 2>&1; do sleep 0.2; done

if [ "$mode" = normal ]; then
  main=$(find 'Orvex Loto 重回帰') || exit 1
  echo "main window: window $main"
  xdotool windowfocus --sync "$main"
  xdotool key alt+x
fi

wait "$pid"
rc=$?
echo "exit code $rc"
exit "$rc"
