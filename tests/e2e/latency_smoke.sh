#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A short run of the latency command on a private JACK dummy server: the
# program, the bare floor client and the program played by MIDI must all
# yield figures for every press.
# It checks that the command measures, not how fast anything is.
#
#   latency_smoke.sh MEASURE_LATENCY.sh TESSARINE PROBE SETUP.tsn
set -uo pipefail
. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool jackd jack_lsp
out=$(bash "$1" --outputs="bare128 jack128 midi128" --presses=3 --chord-ms=300 "$2" "$3" "$4" 2>&1)
status=$?
echo "$out"
[ "$status" -eq 0 ] || { echo "FAIL: the latency command failed"; exit 1; }
# Every row: a label, four figures in ms, the press count and two xrun counts.
for label in bare128 jack128 midi128; do
  echo "$out" | awk -v l="$label" '$1 == l && NF == 8 && $6 == 3 {
      for (i = 2; i <= 5; i++) if ($i !~ /^-?[0-9]+\.[0-9]+$/) exit 1
      if ($3 < $2 || $5 < $4 || $2 < $4 || $2 > $5) exit 1
      found = 1 }
    END { exit found ? 0 : 1 }' || { echo "FAIL: no complete row for $label"; exit 1; }
done
echo PASS
