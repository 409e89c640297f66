#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on its own X server, playing through its JACK output into a JACK
# server with a dummy driver; jack_rec records the program's output ports
# while real keys are pressed, and the recording must hold those sounds only.
# With "late" the program starts before the server, plays silent and must
# play through the server once it is there.
#
#   play_jack.sh TESSARINE WAV_PROBE DEMO.tsn [late]
set -uo pipefail

tessarine=$1
probe=$2
demo=$3
late=${4:-}

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool jackd jack_rec jack_lsp
e2e_setup jack
unset QT_QPA_PLATFORM
jack_use play
[ -n "$late" ] || start_jackd
# Key repeat later than any hold here, as in the WAV-output test.
start_xvfb -ardelay 5000

[ -n "$late" ] || jack_wait_begin --print '^Tessarine:outport' "conn:Tessarine:outport 0>system:playback" \
  "conn:Tessarine:outport 1>system:playback"
"$tessarine" --audio-output=rtaudio --audio-api=jack "$demo" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wait_window "$work/app.log"
if [ -n "$late" ]; then
  sleep 1
  grep -q "no sound" "$work/app.log" || { echo "FAIL: no server, and nothing said"; cat "$work/app.log"; exit 1; }
  title=$(xdotool getwindowname "$window")
  case $title in
    *"looking for one"*) ;;
    *) echo "FAIL: the title does not say that there is no sound yet: $title"; cat "$work/app.log"; exit 1 ;;
  esac
  start_jackd
  jack_wait_begin --timeout 20 --print '^Tessarine:outport' "conn:Tessarine:outport 0>system:playback" \
    "conn:Tessarine:outport 1>system:playback"
fi
jack_wait_end || { echo "FAIL: the program's ports did not start"; cat "$work/jack_wait.err" "$work/app.log"; exit 1; }
mapfile -t ports <"$work/jack_wait.out"
[ "${#ports[@]}" -eq 2 ] || { echo "FAIL: the program has ${#ports[@]} JACK ports: ${ports[*]}"; cat "$work/app.log"; exit 1; }

rec=$work/rec.wav
start_jack_rec "$rec" 5 "$work/rec.log" "${ports[@]}"
xdotool windowfocus --sync "$window"
sleep 0.8
# The kick (repeat while held) twice, then the gate bass held for 1.5 s.
xdotool keydown 1; sleep 0.08; xdotool keyup 1; sleep 1.0
xdotool keydown 1; sleep 0.08; xdotool keyup 1; sleep 0.8
xdotool keydown a; sleep 1.5; xdotool keyup a
wait "$rec_pid"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
xdotool keydown ctrl; sleep 0.05; xdotool keydown q; sleep 0.05; xdotool keyup q; xdotool keyup ctrl
closed=""
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || { closed=yes; break; }
  sleep 0.05
done
[ -n "$closed" ] || fail "Ctrl+Q did not end the program"

"$probe" "$rec" >"$work/segments" || { echo "FAIL: jack_rec wrote no readable WAV"; cat "$work/rec.log"; exit 1; }
echo "sound recorded from the program's ports (start ms, end ms, peak RMS, attacks):"
cat "$work/segments"
mapfile -t segments < <(grep '^segment' "$work/segments")
expected=("kick 350 650" "kick 350 650" "bass-held 1400 1850")
if [ "${#segments[@]}" -ne "${#expected[@]}" ]; then
  fail "${#segments[@]} sounds recorded, expected ${#expected[@]}"
else
  for i in "${!expected[@]}"; do
    read -r name lo hi <<<"${expected[$i]}"
    read -r _ s e _ <<<"${segments[$i]}"
    [ $((e - s)) -ge "$lo" ] && [ $((e - s)) -le "$hi" ] || fail "$name: sounded $((e - s)) ms, expected ${lo}..${hi} ms"
  done
fi
if [ -n "$late" ]; then
  grep -q "found a sound output (jack); playing" "$work/app.log" || fail "the server found later was not told"
fi
[ "$failures" -eq 0 ] || { cat "$work/app.log"; exit 1; }
echo "PASS"
