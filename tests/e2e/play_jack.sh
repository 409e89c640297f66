#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on its own X server, playing through RtAudio into a JACK
# server with a dummy driver; jack_rec records the program's output ports
# while real keys are pressed, and the recording must hold those sounds only.
#
#   play_jack.sh TESSARINE WAV_PROBE DEMO.tsn
set -uo pipefail

tessarine=$1
probe=$2
demo=$3

for tool in Xvfb xdotool jackd jack_rec jack_lsp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-e2e-jack.XXXXXX")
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
export JACK_DEFAULT_SERVER=tess-e2e-$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.05; done
jack_lsp >/dev/null 2>&1 || { echo "FAIL: jackd did not start"; cat "$work/jackd.log"; exit 1; }

# Key repeat later than any hold here, as in the WAV-output test.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 5000 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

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
  [ "${#ports[@]}" -ge 2 ] && break
  sleep 0.05
done
[ "${#ports[@]}" -eq 2 ] || { echo "FAIL: the program has ${#ports[@]} JACK ports: ${ports[*]}"; cat "$work/app.log"; exit 1; }

rec=$work/rec.wav
jack_rec -f "$rec" -d 5 -b 16 "${ports[@]}" >"$work/rec.log" 2>&1 &
rec_pid=$!
pids+=("$rec_pid")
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
[ "$failures" -eq 0 ] || { cat "$work/app.log"; exit 1; }
echo "PASS"
