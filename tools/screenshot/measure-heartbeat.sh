#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The heartbeat's figures on a private X server: start to the first whole
# paint against a bare Qt window, and the CPU of the program while all 47
# keys sound, through the null output and through a private JACK server with
# a dummy driver at 128 frames; and how long a fresh press waits for its first
# fade step.
#
#   measure-heartbeat.sh TESS_WINDOW_SHOT [SECONDS] [ROUNDS]
set -uo pipefail
shot=$1
seconds=${2:-10}
rounds=${3:-11}

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-heartbeat.XXXXXX")
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb

"$shot" --measure-start-rounds "$rounds" 2>/dev/null
"$shot" --measure-sounding "$seconds" --audio-output=null 2>/dev/null | sed 's/^/null output: /'
"$shot" --measure-fade-phase 60 --audio-output=null 2>/dev/null

export JACK_DEFAULT_SERVER=tess-heartbeat-$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 128 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.05; done
if jack_lsp >/dev/null 2>&1; then
  "$shot" --measure-sounding "$seconds" --audio-output=rtaudio --audio-api=jack --audio-frames=128 2>/dev/null |
    sed 's/^/JACK dummy, 128 frames: /'
else
  echo "jackd did not start"
fi
