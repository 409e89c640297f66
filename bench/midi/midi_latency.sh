#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs midi_latency against a JACK server with a dummy driver of its own
# (private name and runtime folder), then stops the server.
#
#   bench/midi/midi_latency.sh BUILD/bench/midi/midi_latency [--notes N] [--interval-ms MS] [--period FRAMES]
set -uo pipefail
tool=$1
shift
period=256
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --period) period=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tess-midi-latency.XXXXXX")
jack_pid=""
cleanup() {
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export JACK_DEFAULT_SERVER=tess-midi-latency-$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$period" >"$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.05; done
jack_lsp >/dev/null 2>&1 || { echo "jackd did not start"; cat "$work/jackd.log"; exit 1; }
echo "JACK dummy driver, 48000 Hz, $period frames a cycle"
QT_QPA_PLATFORM=offscreen timeout 120 "$tool" "${args[@]}"
