#!/usr/bin/env bash
# Runs inside xvfb-run (see frame_test.sh): starts openbox and the program,
# opens the analysis window through 実行 → データ収集→分析予想 (the network
# question answered No) and checks each window's frame against the screen.
set -uo pipefail
work=$1
cd "$work"
openbox >/dev/null 2>&1 &
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
./orvex-loto &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT

fails=0
# The frame of a window (client area from xwininfo, frame extents from the
# window manager) lies on the 640 x 480 screen.
check() {
  local what=$1 id=$2 x y w h l r t b
  read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print x, y, w, h}')
  read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  if [ -z "$h" ] || [ -z "$b" ]; then
    echo "$what: no client area or frame extents"
    fails=1
    return
  fi
  local fx=$((x - l)) fy=$((y - t)) fw=$((w + l + r)) fh=$((h + t + b))
  echo "$what: frame ${fw}x${fh} at $fx,$fy (client ${w}x${h} at $x,$y)"
  if [ "$fx" -lt 0 ] || [ "$fy" -lt 0 ] || [ $((fx + fw)) -gt 640 ] || [ $((fy + fh)) -gt 480 ]; then
    echo "$what: the frame is not on the screen"
    fails=1
  fi
}

# The first shown window whose name matches, waited for: a search again
# after one that met a window going away as it looked.
find() {
  local id
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "no window named $1" >&2
  exit 1
}

main=$(find 'Orvex Loto 重回帰') || exit 1
sleep 1
check "main window" "$main"
timeout 10 xdotool windowfocus --sync "$main"
xdotool key alt+e
sleep 0.5
xdotool key g
box=$(find '^Orvex Loto$') || exit 1
sleep 0.5
timeout 10 xdotool windowfocus --sync "$box"
xdotool key alt+n
analysis=$(find '仮予測因子') || exit 1
sleep 1
check "analysis window" "$analysis"
exit "$fails"
