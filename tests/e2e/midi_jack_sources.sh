#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Which MIDI sources the real program takes, on a JACK server with a dummy
# driver of its own: a hardware source that appears while it runs is
# connected and plays; --midi-input=none opens no MIDI port; without a MIDI
# system the program says so in one line and runs on.
#
#   midi_jack_sources.sh TESSARINE WAV_PROBE MIDI_SEND DEMO.tsn
set -uo pipefail

tessarine=$1
probe=$2
send=$3
demo=$4

for tool in jackd jack_rec jack_lsp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-e2e-midi-sources.XXXXXX")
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
# No key is pressed here: the window needs no X server.
export QT_QPA_PLATFORM=offscreen
unset WAYLAND_DISPLAY

export JACK_DEFAULT_SERVER=tess-e2e-midi-src-$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
start_jackd() {
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  jack_pid=$!
  pids+=("$jack_pid")
  for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.05; done
  jack_lsp >/dev/null 2>&1 || { echo "FAIL: jackd did not start"; cat "$work/jackd.log"; exit 1; }
}
start_jackd

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts the program with the given options and waits for its audio ports.
# The output opens once, then again when it starts playing: the ports to
# record are those of the running stream, which it connects to the
# server's playback ports.
start_program() {
  "$tessarine" --audio-output=rtaudio --audio-api=jack "$@" "$demo" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  for _ in $(seq 200); do
    mapfile -t ports < <(jack_lsp | grep '^Tessarine:outport')
    if [ "${#ports[@]}" -ge 2 ] && jack_lsp -c "${ports[0]}" | grep -q '^   system:playback'; then
      return 0
    fi
    sleep 0.05
  done
  echo "FAIL: the program's audio ports did not start"; jack_lsp -c; cat "$work/app.log"; exit 1
}

# True when the server's graph has stopped: a client of the program stays
# "not finished" cycle after cycle. jackd 1.9.21 with the dummy driver and no
# real-time scheduling was seen to do this now and then right at the start
# of a program with two clients (the sound's and the MIDI input's).
graph_stalled() {
  local before after
  before=$(grep -c 'not finished\|Process error' "$work/jackd.log")
  sleep 0.5
  after=$(grep -c 'not finished\|Process error' "$work/jackd.log")
  [ $((after - before)) -gt 40 ]
}

# Starts the program; once more if the server's graph stalled at its start,
# which is said, so that it is seen in the log.
start_program_running() {
  start_program "$@"
  if graph_stalled; then
    echo "NOTE: the JACK server's graph stalled at the program's start; starting it again"
    kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null
    kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null  # it stays stalled
    start_jackd
    start_program "$@"
    graph_stalled && { echo "FAIL: the JACK server's graph stalled twice at the program's start"; exit 1; }
  fi
}

# Waits until jack_rec takes the program's output (it may take seconds to start).
wait_recording() {
  for _ in $(seq 200); do
    jack_lsp -c "${ports[0]}" | grep -q '^   jackrec' && return 0
    sleep 0.05
  done
  echo "FAIL: jack_rec did not start"; exit 1
}

# 1. Hot-plug: a hardware source appears after the start and is connected.
# The recording runs first; the source plays once it is connected.
start_program_running
jack_rec -f "$work/rec.wav" -d 8 -b 16 "${ports[@]}" >"$work/rec.log" 2>&1 &
rec_pid=$!
pids+=("$rec_pid")
wait_recording
"$send" --physical fake-keyboard 1500:90,3e,64 2100:80,3e,00 >"$work/send.log" 2>&1 &
send_pid=$!
pids+=("$send_pid")
connected=""
for _ in $(seq 200); do
  jack_lsp -c fake-keyboard:out 2>/dev/null | grep -q '^   Tessarine' && { connected=yes; break; }
  sleep 0.05
done
[ -n "$connected" ] || fail "the hardware source that came later was not connected"
wait "$send_pid" || fail "the MIDI client failed: $(cat "$work/send.log")"
wait "$rec_pid"
"$probe" "$work/rec.wav" >"$work/segments" || { echo "FAIL: jack_rec wrote no readable WAV"; exit 1; }
cat "$work/segments"
mapfile -t segments < <(grep '^segment' "$work/segments")
if [ "${#segments[@]}" -ne 1 ]; then
  fail "${#segments[@]} sounds from the hot-plugged source, expected 1"
else
  read -r _ s e _ <<<"${segments[0]}"
  [ $((e - s)) -ge 500 ] && [ $((e - s)) -le 1000 ] || fail "the held bass sounded $((e - s)) ms, expected 500..1000"
fi
kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null

# 2. --midi-input=none: no MIDI port at all.
start_program --midi-input=none
sleep 0.5
jack_lsp -A | grep -q 'midi_in' && fail "--midi-input=none still opened a MIDI port: $(jack_lsp -A | grep midi_in)"
kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null

# 3. No MIDI system (JACK asked for, no such server): one line, and on it runs.
JACK_DEFAULT_SERVER=tess-e2e-no-server-$$ "$tessarine" --audio-output=null --midi-api=jack "$demo" \
  >"$work/none.out" 2>"$work/none.err" &
none_pid=$!
pids+=("$none_pid")
sleep 1.5
kill -0 "$none_pid" 2>/dev/null || fail "the program ended without a MIDI system: $(cat "$work/none.err")"
lines=$(grep -ci 'midi' "$work/none.err")
[ "$lines" -eq 1 ] || fail "without a MIDI system stderr has $lines lines about it, expected 1: $(cat "$work/none.err")"
kill "$none_pid" 2>/dev/null; wait "$none_pid" 2>/dev/null

[ "$failures" -eq 0 ] || { cat "$work/app.log"; exit 1; }
echo "PASS"
