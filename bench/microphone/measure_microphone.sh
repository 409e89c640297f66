#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the virtual microphone costs: the CPU of a process playing 47 looping
# voices through PipeWire natively (a private graph: daemon, session manager,
# Pulse service, a null sink), with the microphone off, and on while a
# recorder takes it through the Pulse service. Alternating rounds; prints the
# CPU share of each and their ratio.
#
#   measure_microphone.sh HOLDER [SECONDS] [ROUNDS]
#
# HOLDER is build/tests/audio/output/tess_microphone_holder.
set -uo pipefail
holder=$1 seconds=${2:-10} rounds=${3:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/tess-mic-cpu.XXXXXX")
pids=()
trap 'for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT
wait_for() { local t=$1; shift; for _ in $(seq "$t"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; return 1; }
export HOME=$work XDG_RUNTIME_DIR=$work PIPEWIRE_RUNTIME_DIR=$work DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
unset PIPEWIRE_REMOTE
mkdir -p "$work/pulse"
cat >"$work/pulse.conf" <<CONF
context.spa-libs = { support.* = support/libspa-support }
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-protocol-pulse args = { server.address = [ "unix:$work/pulse/native" ] } }
]
CONF
export PULSE_SERVER=unix:$work/pulse/native
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/log" 2>&1 & pids+=($!)
wait_for 100 test -S "$work/bus"
pipewire >>"$work/log" 2>&1 & pids+=($!)
wait_for 100 pw-cli info 0
wireplumber >>"$work/log" 2>&1 & pids+=($!)
pipewire -c "$work/pulse.conf" >>"$work/log" 2>&1 & pids+=($!)
wait_for 100 pactl info || { echo "the Pulse service did not start"; exit 1; }
pactl load-module module-null-sink sink_name=tess_null rate=48000 channels=2 >/dev/null
wait_for 100 pactl set-default-sink tess_null

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
measure() {  # measure on|off: the holder's CPU share in percent over $seconds
  "$holder" pipewire 300 none 47 "$1" >"$work/holder.log" 2>&1 &
  local pid=$! rec=""
  wait_for 100 grep -q ready "$work/holder.log" || { echo "the holder did not start"; cat "$work/holder.log"; return 1; }
  if [ "$1" = on ]; then
    parec --latency-msec=20 --device=tessarine_microphone >/dev/null 2>&1 &
    rec=$!
  fi
  sleep 1
  local before after hz
  hz=$(getconf CLK_TCK)
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  [ -n "$rec" ] && kill "$rec"
  kill "$pid"
  wait "$pid" 2>/dev/null
  awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}
off_total=0 on_total=0
printf '%-6s %8s %8s\n' round off_% on_%
for r in $(seq "$rounds"); do
  off=$(measure off) || exit 1
  on=$(measure on) || exit 1
  printf '%-6s %8s %8s\n' "$r" "$off" "$on"
  off_total=$(awk -v a="$off_total" -v b="$off" 'BEGIN { print a + b }')
  on_total=$(awk -v a="$on_total" -v b="$on" 'BEGIN { print a + b }')
done
awk -v off="$off_total" -v on="$on_total" -v n="$rounds" \
  'BEGIN { printf "mean   %8.2f %8.2f   on/off %.2f\n", off / n, on / n, (off > 0 ? on / off : 0) }'
