#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Bursts of MIDI into the real program on a JACK server with a dummy driver
# of its own. A burst of 4,096 note-offs (more than JACK's port buffer
# carries in one period: it comes in the fewest periods JACK allows) and a
# volume controller right after it: the controller must arrive, silencing
# the note still held, and nothing may be lost. Then a burst through two
# ports at once, more than JACK can mix into the program's port in one
# period: JACK loses the rest, and the program says once how many.
#
#   midi_jack_bursts.sh TESSARINE WAV_PROBE MIDI_SEND DEMO.tsn
set -uo pipefail

tessarine=$1
probe=$2
send=$3
demo=$4

. "$(dirname "$0")/../support/e2e.sh"
need_tools jackd jack_rec jack_lsp
e2e_setup midi-bursts
export QT_QPA_PLATFORM=offscreen
jack_use midi-bursts
start_jackd

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

lost_lines() { grep -c 'MIDI messages were lost' "$work/app.log"; }

# 1. The bass (note 62, key 26) held from 500 ms to 3500 ms; at 1500 ms the
# burst of note-offs of note 0 (no key) and then master volume 0: from then
# on the held note is silent.
start_retrying_stall start_jack_program "$tessarine" "$demo"
start_jack_rec "$work/rec.wav" 6 "$work/rec.log" "${ports[@]}"
"$send" Tessarine:midi_in 500:90,3e,64 1500:80,00,00*4096 1500:b0,07,00 3500:80,3e,00 >"$work/send.log" 2>&1 ||
  fail "the MIDI client failed: $(cat "$work/send.log")"
wait "$rec_pid"
"$probe" "$work/rec.wav" >"$work/segments" || { echo "FAIL: jack_rec wrote no readable WAV"; cat "$work/rec.log"; exit 1; }
cat "$work/segments"
mapfile -t segments < <(grep '^segment' "$work/segments")
if [ "${#segments[@]}" -ne 1 ]; then
  fail "${#segments[@]} sounds recorded, expected the one held note"
else
  read -r _ s e _ <<<"${segments[0]}"
  # 1000 ms until the controller; 3000 ms had it been lost behind the burst.
  [ $((e - s)) -ge 850 ] && [ $((e - s)) -le 1400 ] ||
    fail "the held note sounded $((e - s)) ms: the volume controller after the burst did not arrive in time"
fi
[ "$(lost_lines)" -eq 0 ] || fail "messages were lost: $(grep 'MIDI' "$work/app.log")"
kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null

# 2. Two ports of 2,048 each in one period: JACK mixes at most some 2,700
# short messages into the program's port and loses the rest. Said once,
# however often it happens.
start_jack_program "$tessarine" "$demo"
"$send" --ports 2 Tessarine:midi_in 500:80,00,00*4096 >"$work/send2.log" 2>&1 ||
  fail "the MIDI client failed: $(cat "$work/send2.log")"
"$send" --ports 2 Tessarine:midi_in 300:80,00,00*4096 >"$work/send3.log" 2>&1 ||
  fail "the MIDI client failed: $(cat "$work/send3.log")"
sleep 0.5
grep 'MIDI messages were lost' "$work/app.log"
if [ "$(lost_lines)" -ne 1 ]; then
  fail "$(lost_lines) lines about lost messages, expected 1: $(cat "$work/app.log")"
else
  count=$(sed -n 's/^tessarine: \([0-9]*\) MIDI messages were lost.*/\1/p' "$work/app.log")
  [ "${count:-0}" -ge 1000 ] && [ "${count:-0}" -le 1500 ] ||
    fail "the line says ${count:-no number} messages were lost, JACK loses about 1,370 of the first burst"
fi

[ "$failures" -eq 0 ] || { cat "$work/app.log"; exit 1; }
echo "PASS"
