#!/usr/bin/env bash
# Runs inside xvfb-run (see frame_test.sh): starts openbox and the program,
# opens the analysis window through 実行 → データ収集→分析予想 (the network
# question answered No) and checks each window's frame against the screen.
#
#   drive_frames.sh <folder> <screen width> <screen height> [starts]
#
# Without starts: the main window's and the analysis window's frames lie on
# the screen; the program is left running (killed at the end).
# With starts: the program is started that many times; each time the analysis
# window's frame lies on the screen with its corner at the place set.ini
# held (O_Left, O_Top), the window is closed (Alt+F4, through openbox), the
# program ended (Alt+X), and set.ini then holds the frame's corner it had. A
# place where the frame would not lie wholly on the screen is only brought
# onto it. At the second start the window is first dragged by its title bar
# (where the screen has room for that), at the third it is closed and opened
# again before the program ends. Each start also shows the chart window (a
# click into the main window's grid) and closes it: its frame has the height
# set.ini held (C_Height, the outer height), and set.ini holds it again.
set -uo pipefail
work=$1
screen_w=$2
screen_h=$3
starts=${4:-}
# The window titles are matched as UTF-8, whatever locale the caller had.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LANGUAGE
cd "$work"
# openbox with its stock configuration (its Alt+F4 closes a window), not
# the one of the account running the test.
mkdir -p "$work/xdg"
XDG_CONFIG_HOME="$work/xdg" openbox >/dev/null 2>&1 &
wm=$!
pid=
trap 'kill $pid $wm 2>/dev/null' EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

fails=0
# The frame of a window (client area from xwininfo, frame extents from the
# window manager) lies on the screen. Sets fx, fy, fw, fh: the frame's corner
# and size.
check() {
  local what=$1 id=$2 x y w h l r t b
  read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print x, y, w, h}')
  read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  if [ -z "$h" ] || [ -z "$b" ]; then
    echo "$what: no client area or frame extents"
    fails=1
    fx= fy= fw= fh=
    return
  fi
  fx=$((x - l)) fy=$((y - t)) fw=$((w + l + r)) fh=$((h + t + b))
  echo "$what: frame ${fw}x${fh} at $fx,$fy (client ${w}x${h} at $x,$y)"
  if [ "$fx" -lt 0 ] || [ "$fy" -lt 0 ] || [ $((fx + fw)) -gt "$screen_w" ] || [ $((fy + fh)) -gt "$screen_h" ]; then
    echo "$what: the frame is not on the screen"
    fails=1
  fi
}

# The first shown window of the program whose name matches.
source "$(dirname "${BASH_SOURCE[0]}")/find_window.sh"
find() {
  find_window "$1" --all --pid "$pid" || exit 1
}

# Waits until the window is no longer shown.
gone() {
  for _ in $(seq 100); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  echo "window $1 is still shown" >&2
  exit 1
}

setting() { tr -d '\r' < set.ini | sed -n "s/^$1=//p"; }

# Starts the program; sets pid and main.
start_program() {
  ./orvex-loto &
  pid=$!
  main=$(find 'Orvex Loto 重回帰') || exit 1
  sleep 1
  check "main window" "$main"
}

# Opens the analysis window from the main window; sets analysis.
open_analysis() {
  timeout 10 xdotool windowfocus --sync "$main"
  xdotool key alt+e
  sleep 0.5
  xdotool key g
  local box
  box=$(find '^Orvex Loto$') || exit 1
  sleep 0.5
  timeout 10 xdotool windowfocus --sync "$box"
  xdotool key alt+n
  analysis=$(find '仮予測因子') || exit 1
  sleep 1
}

# Shows the chart window with a click into the main window's grid, checks
# its frame's height against C_Height and closes it.
chart_height() {
  local want chart
  want=$(setting C_Height)
  eval "$(xdotool getwindowgeometry --shell "$main")"
  # A cell of the grid, which fills the lower part of the main window.
  xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT * 2 / 3)) click 1
  chart=$(find '時系列') || exit 1
  sleep 1
  check "start $start: chart window" "$chart"
  if [ "$fh" != "$want" ]; then
    echo "start $start: the chart's frame is $fh px high, set.ini said $want"
    fails=1
  fi
  chart_was=$fh
  timeout 10 xdotool windowfocus --sync "$chart"
  xdotool key alt+F4
  gone "$chart"
}

# Closes the analysis window as a user does, through the window manager.
close_analysis() {
  timeout 10 xdotool windowfocus --sync "$analysis"
  xdotool key alt+F4
  gone "$analysis"
}

# A frame of the size last checked lies on the screen at the place given.
on_screen() {
  local x=${1%,*} y=${1#*,}
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + fw)) -le "$screen_w" ] && [ $((y + fh)) -le "$screen_h" ]
}

# The analysis window's frame stands at the place given.
expect_at() {
  if [ "$fx,$fy" != "$2" ]; then
    echo "$1: the frame stands at $fx,$fy, not at $2"
    fails=1
  fi
}

if [ -z "$starts" ]; then
  start_program
  open_analysis
  check "analysis window" "$analysis"
  exit "$fails"
fi

for start in $(seq "$starts"); do
  want="$(setting O_Left),$(setting O_Top)"
  start_program
  chart_height
  open_analysis
  check "start $start: analysis window" "$analysis"
  if on_screen "$want"; then expect_at "start $start (set.ini $want)" "$want"; fi
  if [ "$start" = 2 ] && [ $((fw + 40)) -le "$screen_w" ] && [ $((fh + 30)) -le "$screen_h" ]; then
    # Dragged by its title bar, 40 px across and 30 px up or down, towards
    # the screen's middle.
    dx=40 dy=30
    [ $((2 * fx + fw)) -gt "$screen_w" ] && dx=-40
    [ $((2 * fy + fh)) -gt "$screen_h" ] && dy=-30
    to="$((fx + dx)),$((fy + dy))"
    xdotool mousemove $((fx + 60)) $((fy + 8)) mousedown 1
    for step in 1 2 3 4; do
      sleep 0.1
      xdotool mousemove $((fx + 60 + dx * step / 4)) $((fy + 8 + dy * step / 4))
    done
    sleep 0.2
    xdotool mouseup 1
    sleep 0.5
    check "start $start: dragged" "$analysis"
    expect_at "start $start: dragged" "$to"
  fi
  if [ "$start" = 3 ]; then
    was="$fx,$fy"
    close_analysis
    open_analysis
    check "start $start: opened again" "$analysis"
    expect_at "start $start: opened again" "$was"
  fi
  close_analysis
  timeout 10 xdotool windowfocus --sync "$main"
  xdotool key alt+x
  if ! timeout 20 tail --pid="$pid" -f /dev/null; then
    echo "start $start: the program did not end"
    exit 1
  fi
  wait "$pid"
  saved="$(setting O_Left),$(setting O_Top)"
  echo "start $start: set.ini holds $saved"
  if [ "$saved" != "$fx,$fy" ]; then
    echo "start $start: set.ini holds $saved, the frame stood at $fx,$fy"
    fails=1
  fi
  if [ "$(setting C_Height)" != "$chart_was" ]; then
    echo "start $start: set.ini holds C_Height=$(setting C_Height), the chart's frame was $chart_was px high"
    fails=1
  fi
done
exit "$fails"
