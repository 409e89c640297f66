#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two copies of the real program on one JACK server (dummy driver) and one X
# server: each copy is one JACK client, its MIDI port beside its sound ports,
# and the server's names for them tell them apart where the user looks (the
# second copy's window title names its client; the first keeps the plain one).
#
#   two_copies_jack.sh TESSARINE DEMO.tsn
set -uo pipefail

tessarine=$1
demo=$2

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool jackd jack_lsp
e2e_setup two-copies
unset QT_QPA_PLATFORM
jack_use two
start_jackd
start_xvfb

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# window_of PID: the visible window of that process, within 10 s.
window_of() {
  local w=""
  for _ in $(seq 200); do
    w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1)
    [ -n "$w" ] && break
    sleep 0.05
  done
  echo "$w"
}

# start_copy CLIENT LOG: starts a copy and returns once the server has its
# sound ports, playing, and its MIDI port, all on CLIENT; sets $app_pid.
start_copy() {
  jack_wait_begin "conn:$1:outport 0>system:playback" "conn:$1:outport 1>system:playback" "port:$1:midi_in"
  "$tessarine" --audio-api=jack "$demo" >"$2" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  jack_wait_end || { echo "FAIL: $1 did not start"; cat "$work/jack_wait.err" "$2"; exit 1; }
}

start_copy Tessarine "$work/first.log"
first=$app_pid
start_copy Tessarine-01 "$work/second.log"
second=$app_pid

# One client per copy: no client of ours but the two.
clients=$(jack_lsp | sed 's/:.*//' | sort -u | grep -v '^system$' | tr '\n' ' ')
echo "clients with ports: $clients"
[ "$clients" = "Tessarine Tessarine-01 " ] || fail "expected the clients Tessarine and Tessarine-01, found: $clients"
for client in Tessarine Tessarine-01; do
  ports=$(jack_lsp | grep "^$client:" | sort | tr '\n' ',')
  [ "$ports" = "$client:midi_in,$client:outport 0,$client:outport 1," ] || fail "$client has the ports $ports"
done

w1=$(window_of "$first")
w2=$(window_of "$second")
[ -n "$w1" ] && [ -n "$w2" ] || { echo "FAIL: the windows did not appear"; cat "$work"/*.log; exit 1; }
# The second copy's title is set once its client has a name; give it a moment.
title2=""
for _ in $(seq 40); do
  title2=$(xdotool getwindowname "$w2")
  case $title2 in *"[Tessarine-01]"*) break ;; esac
  sleep 0.05
done
title1=$(xdotool getwindowname "$w1")
echo "first copy's title:  $title1"
echo "second copy's title: $title2"
case $title2 in *"[Tessarine-01]"*) ;; *) fail "the second copy's title does not name its client" ;; esac
case $title1 in *"[Tessarine"*) fail "the first copy's title names a client though it has the plain name" ;; esac
[ "$title1" != "$title2" ] || fail "the two copies have the same title"

[ "$failures" -eq 0 ] || { cat "$work/first.log" "$work/second.log"; exit 1; }
echo "PASS"
