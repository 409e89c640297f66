#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Which MIDI sources the real program takes, on a JACK server with a dummy
# driver of its own: a hardware source that appears while it runs is
# connected and plays; --midi-input=none opens no MIDI port; a --midi-input
# that names no source is told in one line naming those there are; without a
# MIDI system the program says so in one line and runs on.
#
#   midi_jack_sources.sh TESSARINE WAV_PROBE MIDI_SEND DEMO.tsn
set -uo pipefail

tessarine=$1
probe=$2
send=$3
demo=$4

. "$(dirname "$0")/../support/e2e.sh"
need_tools jackd jack_rec jack_lsp
e2e_setup midi-sources
# No key is pressed here: the window needs no X server.
export QT_QPA_PLATFORM=offscreen
jack_use midi-src
start_jackd

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# 1. Hot-plug: a hardware source appears after the start and is connected.
# The recording runs first; the source plays once it is connected.
start_retrying_stall start_jack_program "$tessarine" "$demo"
start_jack_rec "$work/rec.wav" 8 "$work/rec.log" "${ports[@]}"
jack_wait_begin --settle 0 "conn:fake-keyboard:out>Tessarine"
"$send" --physical fake-keyboard 1500:90,3e,64 2100:80,3e,00 >"$work/send.log" 2>&1 &
send_pid=$!
pids+=("$send_pid")
jack_wait_end || fail "the hardware source that came later was not connected"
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
start_jack_program "$tessarine" "$demo" --midi-input=none
sleep 0.5
jack_lsp -A | grep -q 'midi_in' && fail "--midi-input=none still opened a MIDI port: $(jack_lsp -A | grep midi_in)"
kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null

# 3. --midi-input=NAME that names no source there: one line that names the
# sources there are, and on it runs.
"$send" --physical fake-keyboard 60000:f8 >"$work/send-wait.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp | grep -q '^fake-keyboard:out$' && break; sleep 0.05; done
start_jack_program "$tessarine" "$demo" --midi-input=NoSuchKeyboard
sleep 0.5
lines=$(grep -c -- '--midi-input=NoSuchKeyboard' "$work/app.log")
if [ "$lines" -ne 1 ]; then
  fail "a --midi-input naming no source gave $lines lines about it, expected 1: $(cat "$work/app.log")"
else
  grep -- '--midi-input=NoSuchKeyboard' "$work/app.log"
  grep -- '--midi-input=NoSuchKeyboard matches no MIDI source; there are .*[0-9]: fake-keyboard:out' "$work/app.log" >/dev/null ||
    fail "the line does not name the source there is: $(grep -- '--midi-input' "$work/app.log")"
fi
kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null

# 4. No MIDI system (JACK asked for, no such server): one line, and on it runs.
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
