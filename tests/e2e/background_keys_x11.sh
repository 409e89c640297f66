#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Play from another window on X11: another client has the focus; the chord
# with a key plays that key in the program (its sound in the WAV the program
# writes), its release stops a gate key, the chord with Backspace kills every
# sound; without the chord nothing sounds and the other client gets the key.
# A key another client has grabbed with the chord is told. Num Lock and Caps
# Lock on change nothing.
#
#   background_keys_x11.sh TESSARINE WAV_PROBE X11_PEER DEMO.tsn
set -uo pipefail

tessarine=$1
probe=$2
peer=$3
demo=$4

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool setxkbmap dbus-run-session
e2e_setup bgkeys-x11
unset QT_QPA_PLATFORM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Keys repeat soon and fast: a held key must still be one sound.
start_xvfb -ardelay 200 -arinterval 30
setxkbmap us || { echo "FAIL: setxkbmap us"; exit 1; }

wait_file() {
  for _ in $(seq 200); do [ -e "$1" ] && return 0; sleep 0.05; done
  echo "FAIL: $2 did not start"; exit 1
}

# Another client holds Ctrl+Alt+Super+W (W is key code 25; Control 4, Mod1
# (Alt) 8, Mod4 (Super) 64 on this keymap).
"$peer" grab 76 25 "$work/grab.ready" 2>"$work/grab.err" &
pids+=($!)
wait_file "$work/grab.ready" "the grabbing client"

wav=$work/out.wav
"$tessarine" --background-keys=ctrl+alt+super --audio-output=wav:"$wav" "$demo" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wait_window "$work/app.log" "$app_pid"
sleep 0.5

grep -q "w: another program holds Ctrl+Alt+Super+W" "$work/app.log" ||
  fail "the key another client grabbed was not told: $(cat "$work/app.log")"
grep -q "another program holds" <(grep -v "w: another" "$work/app.log") &&
  fail "keys no one else holds were told as taken: $(cat "$work/app.log")"

# The other client takes the focus.
"$peer" window "$work/peer.log" "$work/peer.ready" &
pids+=($!)
wait_file "$work/peer.ready" "the focused client"
sleep 0.3

start_ns=$(date +%s%N)
marks=()
mark() { marks+=("$(( ($(date +%s%N) - start_ns) / 1000000 ))"); }
chord_down() { xdotool keydown ctrl keydown alt keydown super; }
chord_up() { xdotool keyup super keyup alt keyup ctrl; }

# 1: chord + a, held 1.5 s through its repeats: the gate bass (key 26)
#    sounds until the release.
chord_down; sleep 0.1
mark; xdotool keydown a; sleep 1.5; xdotool keyup a; sleep 0.1
chord_up; sleep 0.8
# 2: chord + q tapped: the pluck (key 13, repeat while held) plays its
#    whole sample once.
chord_down; sleep 0.1
mark; xdotool keydown q; sleep 0.08; xdotool keyup q; sleep 0.1
chord_up; sleep 1.5
# 3: a without the chord: the focused client gets it, nothing sounds.
xdotool key a; sleep 0.8
# 4: chord + a held, chord + Backspace 0.6 s later: Kill All ends the sound
#    while a is still down.
chord_down; sleep 0.1
mark; xdotool keydown a; sleep 0.6; xdotool key BackSpace; sleep 0.5; xdotool keyup a; sleep 0.1
chord_up; sleep 0.8
# 5: with Num Lock and Caps Lock on, chord + a held 0.6 s sounds as well
#    (a grab for each lock combination).
xdotool key Num_Lock key Caps_Lock; sleep 0.2
chord_down; sleep 0.1
mark; xdotool keydown a; sleep 0.6; xdotool keyup a; sleep 0.1
chord_up; sleep 0.8
xdotool key Num_Lock key Caps_Lock; sleep 0.2

grep -q "^press 38$" "$work/peer.log" || fail "the focused client did not get the plain a: $(cat "$work/peer.log")"
if grep -q "^press 24$" "$work/peer.log"; then fail "the focused client got the q played with the chord"; fi

# Ctrl+Q on the program's own window ends it and finishes the WAV.
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool keydown ctrl; sleep 0.05; xdotool key q; xdotool keyup ctrl
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$app_pid" 2>/dev/null; then fail "Ctrl+Q did not end the program"; kill "$app_pid"; fi
wait "$app_pid"

"$probe" "$wav" >"$work/segments" || { echo "FAIL: the WAV output is not finished"; cat "$work/app.log"; exit 1; }
echo "sound found (start ms, end ms, peak RMS, attacks):"
cat "$work/segments"
mapfile -t segments < <(grep '^segment' "$work/segments")
expected=(
  "gate-bass-held 1450 1850"
  "pluck-tapped 850 1200"
  "killed-bass 500 800"
  "bass-with-locks-on 550 950"
)
if [ "${#segments[@]}" -ne "${#expected[@]}" ]; then
  fail "${#segments[@]} sounds in the output, expected ${#expected[@]} (${expected[*]%% *}); the plain a must not sound"
else
  read -r _ first_start _ <<<"${segments[0]}"
  offset=$((first_start - marks[0]))
  for i in "${!expected[@]}"; do
    read -r name lo hi <<<"${expected[$i]}"
    read -r _ s e _ <<<"${segments[$i]}"
    length=$((e - s))
    [ "$length" -ge "$lo" ] && [ "$length" -le "$hi" ] || fail "$name: sounded ${length} ms, expected ${lo}..${hi} ms"
    drift=$((s - offset - marks[i]))
    [ "${drift#-}" -le 250 ] || fail "$name: began ${drift} ms away from its key press"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "program output:"; cat "$work/app.log"
  exit 1
fi
echo "PASS"
