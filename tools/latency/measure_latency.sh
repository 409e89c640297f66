#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Key-to-sound latency of the real program, output by output, each on sound
# servers of its own (private names, runtime folders and sockets) and one
# private X server. Prints one table row per output.
#
#   measure_latency.sh [--presses=N] [--outputs="jack64 jack128 ..."] [--chord-ms=N] [--hold-ms=N]
#                      [--note=N] [--start-at-once] TESSARINE PROBE SETUP.tsn [-- PROGRAM OPTIONS...]
#
# Outputs: jackN (a JACK dummy server at N frames), bareN (the floor: a bare
# X + JACK client on the same kind of server), pulseaudio (PulseAudio with a
# null sink), pipewire (pipewire + wireplumber + PipeWire's Pulse service,
# recorded through that service), pwjackN (PipeWire's JACK at quantum N),
# pipewire-mic and pulseaudio-mic (the program with --microphone=on,
# recorded from the virtual microphone "tessarine_microphone" instead of the
# speakers' sink), jack-micN (a JACK dummy server at N frames, the program
# with --microphone=on, recorded from its ports mic_out_L/mic_out_R), pipewire-pass (the real microphone to the virtual one: a
# stream of class Audio/Source plays bursts as the user's microphone, passed
# through; tess_passthrough_probe, beside the probe, times each burst in both),
# midiN (a JACK dummy server at N frames, MIDI note --note (37, the `1` key)
# into Tessarine:midi_in instead of a key press, timed from the note-on's
# frame). --hold-ms: how long each press or note is held (the probe's 80).
# The program gets no audio option unless some follow "--", as when it is
# started from the desktop menu. --start-at-once hands the program its option
# of that name ("Start Sounds at Once": no fade-in before the sound).
set -uo pipefail

presses=20
outputs="bare64 jack64 bare128 jack128 bare256 jack256 pulseaudio pipewire pwjack64 pwjack128 pwjack256"
chord_ms=3000
start_at_once=()
hold_args=()
note=37
while [ $# -gt 0 ]; do
  case $1 in
    --presses=*) presses=${1#*=} ;;
    --outputs=*) outputs=${1#*=} ;;
    --chord-ms=*) chord_ms=${1#*=} ;;
    --start-at-once) start_at_once=(--start-at-once) ;;
    --hold-ms=*) hold_args=("--hold-ms=${1#*=}") ;;
    --note=*) note=${1#*=} ;;
    *) break ;;
  esac
  shift
done
[ $# -ge 3 ] || { sed -n '3,25p' "$0"; exit 2; }
tessarine=$1 probe=$2 setup=$3
shift 3
[ "${1:-}" = "--" ] && shift
program_args=("${start_at_once[@]}" "$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-latency.XXXXXX")
pids=()
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null
  done
  pids=()
}
trap 'stop_all; kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
spawn() {  # spawn LOG COMMAND...: starts a server or client to be stopped with the output
  local log=$1
  shift
  "$@" >>"$log" 2>&1 &
  pids+=($!)
}
wait_for() {  # wait_for TRIES COMMAND...
  local tries=$1
  shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
  return 1
}

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM PULSE_SERVER PIPEWIRE_REMOTE JACK_DEFAULT_SERVER DBUS_SESSION_BUS_ADDRESS
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

# Key repeat later than any hold here.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 5000 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 100 test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

focus() {  # focus CLASS: waits for the window and gives it the keyboard
  local window=""
  for _ in $(seq 600); do  # 30 s: a loaded machine maps windows late
    window=$(xdotool search --onlyvisible --class "$1" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || return 1
  xdotool windowfocus --sync "$window"
}

fresh_runtime() {  # a runtime folder per output, so no server meets another
  export XDG_RUNTIME_DIR=$work/run-$1
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# Real time, as on a desktop, where the system allows it.
start_jackd() {  # start_jackd FRAMES
  export JACK_DEFAULT_SERVER=tess-latency-$$-$1
  local rt=--realtime
  chrt -f 10 true 2>/dev/null || rt=--no-realtime
  spawn "$XDG_RUNTIME_DIR/jackd.log" jackd "$rt" -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$1"
  wait_for 100 jack_lsp || { echo "jackd did not start"; cat "$XDG_RUNTIME_DIR/jackd.log"; return 1; }
}

start_pulseaudio() {
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse.sock
  spawn "$XDG_RUNTIME_DIR/pulse.log" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=no -L "module-null-sink sink_name=tess_null rate=48000 channels=2" \
    -L "module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse.sock auth-anonymous=1"
  wait_for 100 pactl info || { echo "pulseaudio did not start"; cat "$XDG_RUNTIME_DIR/pulse.log"; return 1; }
}

# PipeWire as a desktop runs it: the daemon, the session manager and the
# Pulse service. The Pulse service runs from a configuration of our own, so
# the machine can keep PulseAudio installed beside PipeWire.
start_pipewire() {
  export PIPEWIRE_RUNTIME_DIR=$XDG_RUNTIME_DIR PIPEWIRE_REMOTE=pipewire-0
  mkdir -p "$XDG_RUNTIME_DIR/pulse"
  cat >"$XDG_RUNTIME_DIR/pulse-service.conf" <<CONF
context.properties = { log.level = 2 }
context.spa-libs = { support.* = support/libspa-support }
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-protocol-pulse args = { server.address = [ "unix:$XDG_RUNTIME_DIR/pulse/native" ] } }
]
CONF
  # The session manager wants a session bus: a private one.
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
  spawn "$XDG_RUNTIME_DIR/dbus.log" dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
  wait_for 100 test -S "$XDG_RUNTIME_DIR/bus" || { echo "dbus-daemon did not start"; return 1; }
  spawn "$XDG_RUNTIME_DIR/pipewire.log" pipewire
  wait_for 100 pw-cli info 0 || { echo "pipewire did not start"; cat "$XDG_RUNTIME_DIR/pipewire.log"; return 1; }
  spawn "$XDG_RUNTIME_DIR/wireplumber.log" wireplumber
  spawn "$XDG_RUNTIME_DIR/pipewire-pulse.log" pipewire -c "$XDG_RUNTIME_DIR/pulse-service.conf"
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  wait_for 100 pactl info || { echo "PipeWire's Pulse service did not start"; cat "$XDG_RUNTIME_DIR"/*.log; return 1; }
  # No sound card here: a null sink stands for the desktop's speakers.
  pactl load-module module-null-sink sink_name=tess_null rate=48000 channels=2 >/dev/null
  wait_for 100 sh -c 'pactl list short sinks | grep -q tess_null'
  wait_for 100 pactl set-default-sink tess_null || { echo "no default sink"; cat "$XDG_RUNTIME_DIR"/*.log; return 1; }
}

start_tessarine() {  # start_tessarine [WRAPPER...]; $extra_args go after the program's own
  spawn "$XDG_RUNTIME_DIR/app.log" "$@" "$tessarine" "${program_args[@]}" ${extra_args:-} "$setup"
  focus tessarine || { echo "no window appeared"; cat "$XDG_RUNTIME_DIR/app.log"; return 1; }
}

run_probe() {  # run_probe LABEL [WRAPPER...] MODE SOURCE
  local label=$1
  shift
  local log=$XDG_RUNTIME_DIR/probe.log
  sleep 0.5
  "$@" --presses="$presses" --chord-ms="$chord_ms" "${hold_args[@]}" >"$log" 2>&1
  [ -n "${TESS_LATENCY_VERBOSE:-}" ] && cat "$log" >&2
  local line
  line=$(grep '^result' "$log")
  if [ -z "$line" ]; then
    printf '%-14s failed: %s\n' "$label" "$(tail -n 3 "$log" | tr '\n' ' ')"
    return 1
  fi
  local presses median_ms p95_ms min_ms max_ms missed xruns press_xruns
  eval "${line#result }"
  printf '%-14s %8s %8s %8s %8s %6s %6s %6s\n' "$label" "$median_ms" "$p95_ms" "$min_ms" "$max_ms" "$presses" \
    "$press_xruns" "$xruns"
  [ "$missed" -eq 0 ]
}

run_passthrough() {  # run_passthrough LABEL: the pass-through's delay, n = bursts
  local label=$1 log=$XDG_RUNTIME_DIR/passthrough.log line
  "$(dirname "$probe")/tess_passthrough_probe" tess_fake_mic tessarine_microphone 12 >"$log" 2>&1
  line=$(grep '^result' "$log")
  if [ -z "$line" ]; then
    printf '%-14s failed: %s\n' "$label" "$(tail -n 3 "$log" | tr '\n' ' ')"
    return 1
  fi
  local bursts median_ms p95_ms min_ms max_ms
  eval "${line#result }"
  printf '%-14s %8s %8s %8s %8s %6s %6s %6s\n' "$label" "$median_ms" "$p95_ms" "$min_ms" "$max_ms" "$bursts" - -
}

# Bursts of a tone, 50 ms in every 400, as the user's microphone.
fake_microphone() {
  python3 - "$work/bursts.wav" <<'PY'
import math, struct, sys
rate, frames = 48000, 48000 * 30
data = bytearray()
for i in range(frames):
    v = int(8000 * math.sin(2 * math.pi * 1000 * i / rate)) if i % 19200 < 2400 else 0
    data += struct.pack('<h', v)
with open(sys.argv[1], 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' +
            struct.pack('<IHHIIHH', 16, 1, 1, rate, 2 * rate, 2, 16) + b'data' + struct.pack('<I', len(data)) + data)
PY
  spawn "$XDG_RUNTIME_DIR/fake-mic.log" pw-cat --playback --latency=256 \
    -P '{ media.class=Audio/Source node.name=tess_fake_mic }' "$work/bursts.wav"
  wait_for 100 sh -c 'pactl list short sources | grep -q tess_fake_mic'
}

# xruns: JACK's count during the presses, and while 47 keys are held
# together (the program sounds them all; the floor's bare client, which
# holds them in its own window, sounds one level: the server's own xruns
# on this machine, beside which the program's are read; -1: not counted).
printf '%-14s %8s %8s %8s %8s %6s %6s %6s\n' output median p95 min max n xruns xruns47
status=0
for output in $outputs; do
  fresh_runtime "$output"
  case $output in
    jack-mic*)
      { start_jackd "${output#jack-mic}" && extra_args=--microphone=on start_tessarine &&
          wait_for 100 sh -c 'jack_lsp | grep -q "^Tessarine:mic_out_L$"' &&
          run_probe "$output" "$probe" jack Tessarine:mic_out; } || status=1 ;;
    jack*)
      { start_jackd "${output#jack}" && start_tessarine && run_probe "$output" "$probe" jack Tessarine; } || status=1 ;;
    midi*)
      { start_jackd "${output#midi}" && start_tessarine &&
          chord_ms=0 run_probe "$output" "$probe" jack Tessarine --midi=Tessarine:midi_in --note="$note"; } || status=1 ;;
    bare*)
      { start_jackd "${output#bare}" && spawn "$XDG_RUNTIME_DIR/bare.log" "$probe" bare-jack && focus bare &&
          run_probe "$output" "$probe" jack Bare; } || status=1 ;;
    pulseaudio)
      { start_pulseaudio && start_tessarine && run_probe "$output" "$probe" pulse tess_null.monitor; } || status=1 ;;
    pipewire)
      { start_pipewire && start_tessarine && run_probe "$output" "$probe" pulse tess_null.monitor; } || status=1 ;;
    pipewire-mic)
      { start_pipewire && extra_args=--microphone=on start_tessarine &&
          wait_for 100 sh -c 'pactl list short sources | grep -q tessarine_microphone' &&
          run_probe "$output" "$probe" pulse tessarine_microphone; } || status=1 ;;
    pulseaudio-mic)
      { start_pulseaudio && extra_args=--microphone=on start_tessarine &&
          wait_for 100 sh -c 'pactl list short sources | grep -q tessarine_microphone' &&
          run_probe "$output" "$probe" pulse tessarine_microphone; } || status=1 ;;
    pipewire-pass)
      { start_pipewire && fake_microphone &&
          extra_args="--microphone=on --microphone-source=tess_fake_mic" start_tessarine &&
          wait_for 100 sh -c 'pactl list short sources | grep -q tessarine_microphone' &&
          sleep 1 && run_passthrough "$output"; } || status=1 ;;
    pwjack*)
      { start_pipewire && pw-metadata -n settings 0 clock.force-quantum "${output#pwjack}" >/dev/null &&
          start_tessarine pw-jack && run_probe "$output" pw-jack "$probe" jack Tessarine; } || status=1 ;;
    *) echo "unknown output $output"; status=1 ;;
  esac
  stop_all
  unset PULSE_SERVER PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR JACK_DEFAULT_SERVER DBUS_SESSION_BUS_ADDRESS
done
exit "$status"
