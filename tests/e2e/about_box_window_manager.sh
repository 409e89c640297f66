#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The About box under a window manager, which maps it some time after it is
# shown: a click on the desktop must close it as it does without one.
#
#   about_box_window_manager.sh TESSARINE
set -uo pipefail

tessarine=$1

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool openbox
e2e_setup about
unset QT_QPA_PLATFORM
start_xvfb

openbox --sm-disable >"$work/wm.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdotool search --class openbox >/dev/null 2>&1 && break; sleep 0.05; done

"$tessarine" --audio-output=null >"$work/program.log" 2>&1 &
program=$!
pids+=("$program")

visible() { xdotool search --all --onlyvisible --pid "$program" 2>/dev/null | wc -l; }
window=""
for _ in $(seq 200); do
  window=$(xdotool search --all --onlyvisible --pid "$program" --name '^Tessarine' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "FAIL: the program showed no window"; cat "$work/program.log"; exit 1; }
sleep 1

open_about() {
  # The File button, then down the menu to "About Tessarine..." (Save Setup
  # is grayed and passed over).
  xdotool mousemove --window "$window" 10 5 click 1
  sleep 0.7
  for _ in 1 2 3 4 5; do xdotool key Down; sleep 0.1; done
  xdotool key Return
  for _ in $(seq 40); do [ "$(visible)" -ge 2 ] && return 0; sleep 0.05; done
  echo "FAIL: the About box did not open"
  exit 1
}

wait_closed() {  # wait_closed WHAT
  for _ in $(seq 40); do [ "$(visible)" -le 1 ] && return 0; sleep 0.05; done
  echo "FAIL: $1 left the About box open"
  exit 1
}

open_about
xdotool mousemove 1000 750 click 1   # the desktop, far from both windows
wait_closed "a click on the desktop"

open_about
xdotool key Escape
wait_closed "Escape"

open_about
xdotool mousemove --window "$window" 5 275 click 1   # the main window, beside the box
wait_closed "a click on the main window"
echo "PASS"
