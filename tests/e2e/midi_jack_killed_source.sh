#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A MIDI source that goes away while it holds a note: the real program takes
# MIDI from a JACK server with a dummy driver of its own, where a MIDI client
# holds a note of the gate bass and is killed with SIGKILL (no note-off ever
# comes). The note must stop when the client goes, not sound on until Kill
# All; a client that connects afterwards plays as before. The sound goes to
# the WAV output (a client killed stalls the JACK graph for a moment, which
# is not what is tried here), on an X server of the run's own so that Ctrl+Q
# can end the program and finish the file.
#
#   midi_jack_killed_source.sh TESSARINE WAV_PROBE MIDI_SEND DEMO.tsn
set -uo pipefail

tessarine=$1
probe=$2
send=$3
demo=$4

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool jackd jack_lsp
e2e_setup midi-killed
unset QT_QPA_PLATFORM
jack_use midi-killed
start_jackd
start_xvfb

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wav=$work/out.wav
jack_wait_begin port:Tessarine:midi_in
"$tessarine" --audio-output=wav:"$wav" --midi-api=jack "$demo" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wait_window "$work/app.log" "$app_pid"
jack_wait_end || { echo "FAIL: the program's MIDI port did not come"; cat "$work/jack_wait.err" "$work/app.log"; exit 1; }

# Note 62 is key 26, the bass, which sounds while it is held. The last
# message, far off, only keeps the client running until it is killed.
"$send" Tessarine:midi_in 500:90,3e,64 60000:f8 >"$work/send.log" 2>&1 &
send_pid=$!
pids+=("$send_pid")
sleep 2.5
kill -9 "$send_pid"
wait "$send_pid" 2>/dev/null
sleep 1
# Another client on the same port afterwards: it plays and releases a note.
"$send" Tessarine:midi_in 500:90,3e,64 1100:80,3e,00 >"$work/send2.log" 2>&1 ||
  fail "the second MIDI client failed: $(cat "$work/send2.log")"
sleep 0.5

# Ctrl+Q: the setup is unmodified, so the program ends at once.
xdotool windowfocus --sync "$window"
xdotool keydown ctrl; sleep 0.05; xdotool keydown q; sleep 0.05; xdotool keyup q; xdotool keyup ctrl
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && { fail "Ctrl+Q did not end the program"; kill "$app_pid"; }
wait "$app_pid" 2>/dev/null

"$probe" "$wav" >"$work/segments" || { echo "FAIL: the WAV output is not a finished WAV file"; cat "$work/app.log"; exit 1; }
echo "sounds written:"
cat "$work/segments"
mapfile -t segments < <(grep '^segment' "$work/segments")
# Sounding on, the first note would run into the second as one sound: the
# second client's note-on only starts the same key again. A client that dies
# in the middle of the graph stops it until the server throws it out (5 s
# without real time), so the first note lasts at least until the kill, and
# then as long as that.
if [ "${#segments[@]}" -ne 2 ]; then
  fail "${#segments[@]} sounds written, expected the note held until the kill and the second client's note"
else
  read -r _ s1 e1 _ <<<"${segments[0]}"
  read -r _ s2 e2 _ <<<"${segments[1]}"
  [ $((e1 - s1)) -ge 1300 ] || fail "the held note sounded only $((e1 - s1)) ms, it was held about 2000 until the kill"
  [ $((s2 - e1)) -ge 300 ] || fail "the held note stopped only $((s2 - e1)) ms before the second client's note"
  [ $((e2 - s2)) -ge 350 ] && [ $((e2 - s2)) -le 900 ] || fail "the second client's note sounded $((e2 - s2)) ms, expected about 600"
fi

[ "$failures" -eq 0 ] || { cat "$work/app.log"; exit 1; }
echo "PASS"
