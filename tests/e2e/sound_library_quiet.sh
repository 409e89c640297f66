#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# With no sound server at all, the program's MIDI paths say what is missing
# in its own words: nothing of the JACK library's own complaints reaches
# stderr, from the listing or from the window.
#
#   sound_library_quiet.sh TESSARINE DEMO.tsn
set -uo pipefail

tessarine=$1
demo=$2

. "$(dirname "$0")/../support/e2e.sh"
e2e_setup quiet
export QT_QPA_PLATFORM=offscreen
unset DISPLAY
# A server name nobody runs, and no way to start one.
export JACK_DEFAULT_SERVER=tess-e2e-none-$$ JACK_NO_START_SERVER=1 PULSE_SERVER=unix:$work/run/none

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every line on stderr must be the program's own.
check_stderr() {
  local what=$1 file=$2
  if grep -v '^tessarine: ' "$file" | grep -q .; then
    fail "$what: stderr has lines not of the program:"
    grep -v '^tessarine: ' "$file" | sed 's/^/  | /'
  fi
}

for args in "--list-midi-inputs" "--list-midi-inputs --midi-api=jack"; do
  # shellcheck disable=SC2086
  timeout 20 "$tessarine" $args >"$work/out" 2>"$work/err"
  grep -q 'no JACK server is running' "$work/out" || fail "$args: the listing does not say JACK is missing"
  check_stderr "$args" "$work/err"
done

"$tessarine" --audio-output=null --midi-api=jack "$demo" >"$work/out" 2>"$work/err" &
app_pid=$!
pids+=("$app_pid")
for _ in $(seq 100); do grep -q 'MIDI' "$work/err" && break; sleep 0.05; done
sleep 0.5
grep -q '^tessarine: no MIDI input (jack)' "$work/err" || fail "the window's start does not say the MIDI input is missing"
check_stderr "window with --midi-api=jack" "$work/err"

[ "$failures" -eq 0 ] && echo "PASS" || exit 1
