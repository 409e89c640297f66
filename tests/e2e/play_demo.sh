#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program on its own X server, plays the demo setup with real
# key presses (X11 key codes, so keys are found by their position), quits with
# Ctrl+Q and checks what the sound output wrote: sound exactly where keys were
# played, in the play mode of each key, and silence everywhere else.
#
#   play_demo.sh TESSARINE WAV_PROBE DEMO.tsn
set -uo pipefail

tessarine=$1
probe=$2
demo=$3

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool setxkbmap xkbcomp

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-e2e.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The program keeps preferences and its desktop entry under the home folder:
# give it one of its own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# The server picks a free display itself and tells us which. Its keys repeat
# soon and fast (after 200 ms, every 30 ms), so every key held here longer
# than a tap is repeated many times: a held key must still be one sound from
# its press to its release.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 200 -arinterval 30 \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
setxkbmap us || { echo "FAIL: setxkbmap us"; exit 1; }

wav=$work/out.wav
"$tessarine" --audio-output=wav:"$wav" "$demo" >"$work/app.log" 2>&1 &
app_pid=$!
wait_window "$work/app.log" "$app_pid"
title=$(xdotool getwindowname "$window")
case "$title" in
  *"  using:  demo") ;;
  *) fail "window title is '$title', expected the setup's name and its sound folder" ;;
esac
# No window manager runs here to give the new window the focus.
xdotool windowfocus --sync "$window"
sleep 0.5

# Every action is noted with its time, so that each sound can be matched to
# the key that made it. The WAV runs in real time from the program's start,
# so the first sound fixes the offset between the two clocks.
start_ns=$(date +%s%N)
marks=()
mark() { marks+=("$(( ($(date +%s%N) - start_ns) / 1000000 ))"); }
# Modifiers are held a moment around the key: the program asks for their
# state when it handles the key, as a player's hand would give it.
tap() { xdotool keydown "$1"; sleep 0.08; xdotool keyup "$1"; }

# 1: kick, repeat while held: a tap plays the whole sample (0.45 s), twice.
mark; tap 1; sleep 1.0
mark; tap 1; sleep 1.0
# 2: Alt held with the kick mutes it: no sound at all.
xdotool keydown alt; sleep 0.1; tap 1; sleep 0.1; xdotool keyup alt; sleep 0.8
# 2b: the same as one quick burst, Alt up right after the key: the press
#     mutes, the release (Alt still down when it happened) unmutes, and the
#     next plain tap plays.
xdotool keydown --delay 0 alt keydown --delay 0 1 keyup --delay 0 1 keyup --delay 0 alt; sleep 0.5
mark; tap 1; sleep 1.0
# 3: bass, gate: sounds while held (1.5 s, longer than its 0.8 s sample, so
#    it loops, and through some 40 auto-repeats), fades out on release.
mark; xdotool keydown a; sleep 1.5; xdotool keyup a; sleep 0.8
# 4: pad, loop toggle: the first press starts it looping, the second (2.9 s
#    later) lets the pass under way end at 4 s.
mark; tap z; sleep 2.9; tap z; sleep 1.8
# 5: a French keyboard. The key that types "a" there sits where a US keyboard
#    has Q: it must play key q's pluck (repeat while held, 1 s); the key that
#    types "q" sits on US A and must play the gate bass, cut at release.
setxkbmap fr || fail "setxkbmap fr"
mark; tap a; sleep 1.5
mark; xdotool keydown q; sleep 0.3; xdotool keyup q; sleep 0.8
# 6: Ctrl+Q on an unmodified setup closes at once, without a question. The
#    shortcut goes by the letter: still on the French layout, this q is the
#    key that plays the bass above.
xdotool keydown ctrl; sleep 0.05; tap q; xdotool keyup ctrl
closed=""
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || { closed=yes; break; }
  sleep 0.05
done
if [ -z "$closed" ]; then
  fail "Ctrl+Q did not end the program; windows now: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  kill "$app_pid"
fi
wait "$app_pid"
status=$?
app_pid=""
[ -n "$closed" ] && [ "$status" -ne 0 ] && fail "the program exited with status $status"

# What the output wrote. The probe also checks that the header was finished.
# TESS_E2E_KEEP=PATH keeps a copy to listen to.
[ -n "${TESS_E2E_KEEP:-}" ] && cp "$wav" "$TESS_E2E_KEEP"
if ! "$probe" "$wav" >"$work/segments"; then
  echo "FAIL: the WAV output is not a finished WAV file"
  cat "$work/app.log"
  exit 1
fi
echo "sound found (start ms, end ms, peak RMS, attacks):"
cat "$work/segments"
mapfile -t segments < <(grep '^segment' "$work/segments")
total_ms=$(awk '/^frames/ { printf "%d", $2 * 1000 / $4 }' "$work/segments")

# name, min ms, max ms, attacks of each sound, in the order played. The held
# bass starts again at its loop point, which is heard as a second attack.
expected=(
  "kick 350 650 1"
  "kick 350 650 1"
  "kick-after-alt-tap 350 650 1"
  "bass-held 1450 1850 2"
  "pad-loop 3750 4400 1"
  "pluck-fr 850 1200 1"
  "bass-fr 200 550 1"
)
if [ "${#segments[@]}" -ne "${#expected[@]}" ]; then
  fail "${#segments[@]} sounds in the output, expected ${#expected[@]}: ${expected[*]%% *}"
else
  read -r _ first_start _ <<<"${segments[0]}"
  offset=$((first_start - marks[0]))
  for i in "${!expected[@]}"; do
    read -r name lo hi want_attacks <<<"${expected[$i]}"
    read -r _ s e peak attacks <<<"${segments[$i]}"
    length=$((e - s))
    [ "$length" -ge "$lo" ] && [ "$length" -le "$hi" ] ||
      fail "$name: sounded ${length} ms, expected ${lo}..${hi} ms"
    drift=$((s - offset - marks[i]))
    [ "${drift#-}" -le 250 ] || fail "$name: began ${drift} ms away from its key press"
    [ "$attacks" -eq "$want_attacks" ] || fail "$name: ${attacks} attacks in one sound, expected $want_attacks"
  done
  # Silence before the first key and after the last sound.
  [ "$first_start" -ge 300 ] || fail "sound within ${first_start} ms of the start, before any key"
  read -r _ _ last_end _ <<<"${segments[-1]}"
  [ $((total_ms - last_end)) -ge 300 ] || fail "sound until ${last_end} ms of ${total_ms} ms: the last key did not stop"
fi

if [ "$failures" -ne 0 ]; then
  echo "program output:"
  cat "$work/app.log"
  exit 1
fi
echo "PASS"
