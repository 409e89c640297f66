#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The notes and the newer-version question under a real window manager: a
# dialog's frame wide enough for the caption, and the keys the user presses
# answer what they name (Enter the focused button, Escape No).
#
#   dialogs_window_manager.sh TESSARINE DEMO_FOLDER
set -uo pipefail

tessarine=$1
demo=$2

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool openbox xprop xwininfo
e2e_setup dialogs-wm
unset QT_QPA_PLATFORM
start_xvfb

openbox --sm-disable >"$work/wm.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdotool search --class openbox >/dev/null 2>&1 && break; sleep 0.05; done

cp -r "$demo" "$work/demo"
# The demo setup claiming a newer version: 0x22F8 is 8952.
cp "$work/demo/Demo.tsn" "$work/demo/New.tsn" && printf '\x22\xf8' | dd of="$work/demo/New.tsn" bs=1 count=2 conv=notrunc status=none

fail=0
say() { echo "FAIL: $*"; fail=1; }

# start ARGS...: the program, its pid in $program.
start() {
  "$tessarine" --audio-output=null "$@" >"$work/program.log" 2>&1 &
  program=$!
  pids+=("$program")
}
stop() { kill "$program" 2>/dev/null; wait "$program" 2>/dev/null; }

# box_window: waits for the program's window captioned "NOTE!" and sets $box.
box_window() {
  box=""
  for _ in $(seq 200); do
    box=$(xdotool search --all --onlyvisible --pid "$program" --name '^NOTE!$' 2>/dev/null | head -n1)
    [ -n "$box" ] && break
    sleep 0.05
  done
  [ -n "$box" ] || { say "no NOTE! box appeared"; cat "$work/program.log"; return 1; }
  # Mapped, framed and given the focus by the window manager.
  for _ in $(seq 100); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ] && break; sleep 0.05; done
  sleep 0.3
}

# check_frame WHAT: the box asks for a title and close button only, and is as
# wide as openbox's title bar needs to show "NOTE!" whole (172 pixels).
check_frame() {
  local hints width
  hints=$(xprop -id "$box" _MOTIF_WM_HINTS | sed 's/.*= //')
  IFS=', ' read -r flags functions decorations _ <<<"$hints"
  (( functions & 0x18 )) && say "$1: the box asks to be minimised or maximised (functions $functions)"
  (( decorations & 0x60 )) && say "$1: the box asks for minimise or maximise buttons (decorations $decorations)"
  xprop -id "$box" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && say "$1: the window manager lets the box be maximised"
  width=$(xwininfo -id "$box" | sed -n 's/^ *Width: //p')
  [ "$width" -ge 172 ] || say "$1: the box is $width pixels wide; its caption is cut below 172"
}

title_of_main() { xdotool search --all --onlyvisible --pid "$program" --name 'using:|^Tessarine' getwindowname 2>/dev/null | head -n1; }

# A note: "Path not found." for a setup that is not there; Enter closes it.
start "$work/nowhere/x.tsn"
if box_window; then
  check_frame "the note"
  xdotool key Return
  sleep 0.5
  [ -z "$(xdotool search --all --onlyvisible --pid "$program" --name '^NOTE!$' 2>/dev/null)" ] || say "Enter left the note open"
fi
stop

# The newer-version question: Enter (the default, No) and Escape leave the
# window's setup as it was; Tab to Yes and Enter opens the file.
for keys in "Return" "Escape" "Tab Return"; do
  start "$work/demo/New.tsn"
  if box_window; then
    [ "$keys" = Return ] && check_frame "the question"
    xdotool key $keys
    sleep 1
    title=$(title_of_main)
    if [ "$keys" = "Tab Return" ]; then
      [ "$title" = "New  using:  demo" ] || say "Tab, Enter (Yes) did not open the setup: title '$title'"
    else
      [ "${title#New}" = "$title" ] || say "$keys (No) opened the setup: title '$title'"
      [ -n "$title" ] || say "$keys: no main window after the question"
    fi
  fi
  stop
done

[ "$fail" -eq 0 ] && echo "PASS"
exit "$fail"
