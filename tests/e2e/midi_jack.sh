#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on its own X server, playing through its JACK output into a JACK
# server with a dummy driver, played by a MIDI client on that server through
# Tessarine:midi_in; jack_rec records the program's output ports, and the
# recording must hold the notes' sounds where they start and stop, the bend
# of the selected key, and the silence after "all notes off". Then the server
# stops and starts again: sound and MIDI input come back by themselves, and a
# note plays once more.
#
#   midi_jack.sh TESSARINE WAV_PROBE WAV_PITCH MIDI_SEND DEMO.tsn
set -uo pipefail

tessarine=$1
probe=$2
pitch=$3
send=$4
demo=$5

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool jackd jack_rec jack_lsp
e2e_setup midi
unset QT_QPA_PLATFORM
jack_use midi
start_jackd
start_xvfb

# The MIDI input follows the sound to JACK by itself.
# Returns once its output plays into the server's playback ports and its
# input answers to Tessarine:midi_in; ${ports[@]} are its output ports.
start_program() {
  jack_wait_begin --print '^Tessarine:outport' "conn:Tessarine:outport 0>system:playback" \
    "conn:Tessarine:outport 1>system:playback" port:Tessarine:midi_in
  "$tessarine" --audio-output=rtaudio --audio-api=jack "$demo" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  wait_window "$work/app.log"
  jack_wait_end || { echo "FAIL: the program's ports did not start"; cat "$work/jack_wait.err" "$work/app.log"; exit 1; }
  mapfile -t ports <"$work/jack_wait.out"
}

start_retrying_stall start_program

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Select key 26 ('a', the gate bass) in the key grid: the wheel bends the selected key.
xdotool mousemove --window "$window" 80 231 click 1
sleep 0.3

rec=$work/rec.wav
start_jack_rec "$rec" 8 "$work/rec.log" "${ports[@]}"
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

# The server goes away under the running program and a new one takes its name.
kill -9 "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null
sleep 1
start_jackd
jack_wait_begin --timeout 20 --print '^Tessarine:outport' "conn:Tessarine:outport 0>system:playback" \
  "conn:Tessarine:outport 1>system:playback" port:Tessarine:midi_in
if ! jack_wait_end; then
  fail "sound and MIDI input did not come back on the new server: $(cat "$work/jack_wait.err")"
else
  mapfile -t ports <"$work/jack_wait.out"
  rec2=$work/rec-after.wav
  start_jack_rec "$rec2" 3 "$work/rec2.log" "${ports[@]}"
  "$send" Tessarine:midi_in 500:90,3e,64 1500:80,3e,00 >"$work/send2.log" 2>&1 ||
    fail "the MIDI client failed after the restart: $(cat "$work/send2.log")"
  wait "$rec_pid"
  "$probe" "$rec2" >"$work/segments2" || fail "jack_rec wrote no readable WAV after the restart"
  echo "after the server came back:"
  cat "$work/segments2"
  mapfile -t segments < <(grep '^segment' "$work/segments2")
  if [ "${#segments[@]}" -ne 1 ]; then
    fail "${#segments[@]} sounds recorded after the restart, expected the one held note"
  else
    read -r _ s e _ <<<"${segments[0]}"
    [ $((e - s)) -ge 900 ] && [ $((e - s)) -le 1350 ] || fail "the note after the restart sounded $((e - s)) ms"
  fi
  grep -q "MIDI input on jack now" "$work/app.log" || fail "the MIDI input's return was not told"
fi

[ "$failures" -eq 0 ] || { cat "$work/app.log"; exit 1; }
echo "PASS"
