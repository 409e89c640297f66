#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two running copies of the program on one X server: a key's settings copied
# in the first (Ctrl+C) paste onto a key of the second (Ctrl+V), which saves
# (Ctrl+S); the saved file must hold the copied settings on the pasted key.
#
#   clipboard_between_copies.sh TESSARINE DEMO_FOLDER
set -uo pipefail

tessarine=$1
demo_folder=$2

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-e2e-clip.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# Each copy opens its own setup; the sounds are found beside it because the
# folder has the name the setup stores.
for copy in a b; do
  mkdir -p "$work/$copy"
  cp -r "$demo_folder" "$work/$copy/demo"
done

start_copy() {  # start_copy NAME -> sets window
  "$tessarine" --audio-output=null "$work/$1/demo/Demo.tsn" >"$work/$1.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --all --onlyvisible --pid "$pid" --class tessarine 2>/dev/null | head -n1)
    if [ -n "$window" ]; then
      # No window manager gives it the focus; let it finish loading its sounds first.
      sleep 0.5
      xdotool windowfocus --sync "$window"
      sleep 0.5
      return 0
    fi
    sleep 0.05
  done
  echo "FAIL: copy $1 showed no window"
  cat "$work/$1.log"
  exit 1
}
ctrl_key() { xdotool keydown ctrl; sleep 0.05; xdotool key "$1"; sleep 0.05; xdotool keyup ctrl; }

# Both windows open centred, one over the other: the second starts only once
# the first has copied.
start_copy a
window_a=$window

# In the first copy select key z (index 37: the bottom row starts at x 82,
# y 248; keys are 30 pixels) and copy its settings.
xdotool mousemove --window "$window_a" 97 263 click 1
sleep 0.3
ctrl_key c
sleep 0.3

# In the second copy the selected key is still key 0: paste, then save.
start_copy b
ctrl_key v
sleep 0.3
ctrl_key s
sleep 0.5

key_line() { "$tessarine" --dump "$1" | grep '{"note"' | sed -n "$2p"; }
expected=$(key_line "$demo_folder/Demo.tsn" 38)
pasted=$(key_line "$work/b/demo/Demo.tsn" 1)
untouched=$(key_line "$work/b/demo/Demo.tsn" 2)
failures=0
if [ "$pasted" != "$expected" ]; then
  echo "FAIL: key 0 of the second copy after paste and save:"
  echo "  got      $pasted"
  echo "  expected $expected"
  failures=1
fi
if [ "$untouched" != "$(key_line "$demo_folder/Demo.tsn" 2)" ]; then
  echo "FAIL: the paste changed another key: $untouched"
  failures=1
fi
if [ "$expected" = "$(key_line "$demo_folder/Demo.tsn" 1)" ]; then
  echo "FAIL: the test keys must differ to show anything"
  failures=1
fi
[ "$failures" -eq 0 ] && echo "key settings travelled between the two copies"
exit "$failures"
