#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on its own X server, playing through RtAudio into a JACK
# server with a dummy driver, played by a MIDI client on that server through
# Tessarine:midi_in; jack_rec records the program's output ports, and the
# recording must hold the notes' sounds where they start and stop, the bend
# of the selected key, and the silence after "all notes off".
#
#   midi_jack.sh TESSARINE WAV_PROBE WAV_PITCH MIDI_SEND DEMO.tsn
set -uo pipefail

tessarine=$1
probe=$2
pitch=$3
send=$4
demo=$5

for tool in Xvfb xdotool jackd jack_rec jack_lsp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-e2e-midi.XXXXXX")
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
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# A server of our own, named after this run, so no other JACK user meets it.
export JACK_DEFAULT_SERVER=tess-e2e-midi-$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
start_jackd() {
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  jack_pid=$!
  pids+=("$jack_pid")
  for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.05; done
  jack_lsp >/dev/null 2>&1 || { echo "FAIL: jackd did not start"; cat "$work/jackd.log"; exit 1; }
}
start_jackd

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The MIDI input follows the sound to JACK by itself.
start_program() {
  "$tessarine" --audio-output=rtaudio --audio-api=jack "$demo" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --class tessarine 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "FAIL: no window appeared"; cat "$work/app.log"; exit 1; }
  ports=()
  for _ in $(seq 100); do
    mapfile -t ports < <(jack_lsp | grep '^Tessarine:')
    jack_lsp -A | grep -qx '   Tessarine:midi_in\|Tessarine:midi_in' && [ "${#ports[@]}" -ge 2 ] && break
    sleep 0.05
  done
  jack_lsp -A | grep -q 'Tessarine:midi_in' || { echo "FAIL: no port answers to Tessarine:midi_in"; jack_lsp -A; cat "$work/app.log"; exit 1; }
}

# True when the server's graph has stopped: a client stays "not finished"
# cycle after cycle (jackd 1.9.21, dummy driver, no real time: seen now and
# then right at the start of the program's two clients).
graph_stalled() {
  local before after
  before=$(grep -c 'not finished\|Process error' "$work/jackd.log")
  sleep 0.5
  after=$(grep -c 'not finished\|Process error' "$work/jackd.log")
  [ $((after - before)) -gt 40 ]
}

start_program
if graph_stalled; then
  echo "NOTE: the JACK server's graph stalled at the program's start; starting it again"
  kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null
  kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null  # it stays stalled
  start_jackd
  start_program
  graph_stalled && { echo "FAIL: the JACK server's graph stalled twice at the program's start"; exit 1; }
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Select key 26 ('a', the gate bass) in the key grid: the wheel bends the selected key.
xdotool mousemove --window "$window" 80 231 click 1
sleep 0.3

rec=$work/rec.wav
jack_rec -f "$rec" -d 8 -b 16 "${ports[@]}" >"$work/rec.log" 2>&1 &
rec_pid=$!
pids+=("$rec_pid")
# jack_rec may take seconds to start: play once it takes the program's output.
for _ in $(seq 200); do
  jack_lsp -c "${ports[0]}" | grep -q '^   jackrec' && break
  sleep 0.05
done
# Note 37 is key 1 (the kick, which plays its pass once tapped), note 62 key
# 26 (the bass, sounding while held). The second bass note is bent fully up
# half a second in and silenced by all-notes-off before it is released.
# Half a second first, for the new connection to settle on a loaded machine.
"$send" Tessarine:midi_in \
  500:90,25,64 580:80,25,00 \
  1500:90,3e,64 3000:80,3e,00 \
  3800:90,3e,64 4300:e0,7f,7f 4800:b0,7b,00 5100:80,3e,00 5200:e0,00,40 \
  >"$work/send.log" 2>&1 || fail "the MIDI client failed: $(cat "$work/send.log")"
wait "$rec_pid"

kill "$app_pid" 2>/dev/null

"$probe" "$rec" >"$work/segments" || { echo "FAIL: jack_rec wrote no readable WAV"; cat "$work/rec.log"; exit 1; }
echo "sound recorded from the program's ports (start ms, end ms, peak RMS, attacks):"
cat "$work/segments"
mapfile -t segments < <(grep '^segment' "$work/segments")
# name, shortest and longest length, start after the first sound's start
expected=("kick 350 650 0" "bass-held 1400 1850 1000" "bass-bent-killed 900 1150 3300")
starts=()
if [ "${#segments[@]}" -ne "${#expected[@]}" ]; then
  fail "${#segments[@]} sounds recorded, expected ${#expected[@]}"
else
  read -r _ first _ <<<"${segments[0]}"
  for i in "${!expected[@]}"; do
    read -r name lo hi offset <<<"${expected[$i]}"
    read -r _ s e _ <<<"${segments[$i]}"
    starts+=("$s")
    [ $((e - s)) -ge "$lo" ] && [ $((e - s)) -le "$hi" ] || fail "$name: sounded $((e - s)) ms, expected ${lo}..${hi} ms"
    # Windows of 50 ms and a cycle of 5 ms: within 100 ms of where the note began.
    late=$((s - first - offset))
    [ "${late#-}" -le 100 ] || fail "$name: began $((s - first)) ms after the first sound, expected about $offset"
  done
  s3=${starts[2]}
  before=$("$pitch" "$rec" $((s3 + 100)) $((s3 + 450)) | awk '{print $2}')
  after=$("$pitch" "$rec" $((s3 + 600)) $((s3 + 900)) | awk '{print $2}')
  echo "bass crossings per second: $before before the bend, $after after"
  awk -v b="$before" -v a="$after" 'BEGIN { exit !(b > 0 && a >= 1.8 * b) }' ||
    fail "the bend did not raise the selected key's pitch (crossings $before -> $after per second)"
fi
[ "$failures" -eq 0 ] || { cat "$work/app.log"; exit 1; }
echo "PASS"
