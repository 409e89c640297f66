# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end scripts (bash): a work folder, a private home and
# runtime folder, the processes to stop at the end, and the servers they run
# the program on (an X server, a JACK server with a dummy driver).

# need_tools TOOL...: fails the test when one is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
  done
}

# e2e_setup NAME: $work, a home and a runtime folder of the run's own, and
# the trap that stops what was started (newest first) and removes $work.
e2e_setup() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/tess-e2e-$1.XXXXXX")
  pids=()
  trap e2e_cleanup EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_RUNTIME_DIR=$work/run
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY
}

e2e_cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null && wait "${pids[$i]}" 2>/dev/null
  done
  rm -rf "$work"
}

# start_xvfb [ARG...]: an X server of the run's own; sets DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# jack_use NAME: the JACK server the run's programs meet, named after the run
# so that no other JACK user meets it.
jack_use() {
  export JACK_DEFAULT_SERVER=tess-e2e-$1-$$ JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
}

# start_jackd: that server, with a dummy driver at 48 kHz and 256 frames.
# Synchronous (-S): jackd 1.9.21 in its default asynchronous mode, without
# real time, was seen to stop running a client activated while others came
# and went (23 of 60 starts of the program under load; none of 60 with -S).
start_jackd() {
  jackd --no-realtime -S -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  jack_pid=$!
  pids+=("$jack_pid")
  for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.05; done
  jack_lsp >/dev/null 2>&1 || { echo "FAIL: jackd did not start"; cat "$work/jackd.log"; exit 1; }
}

# jack_wait_begin ARG...: starts tess_jack_wait (the ARGs are its own) and
# returns once its client is open, so that it opens no client while what it
# waits for starts; jack_wait_end waits for it and leaves what it printed in
# $work/jack_wait.out.
jack_wait_begin() {
  rm -f "$work/jack_wait.ready"
  "${TESS_JACK_WAIT:?the tests set TESS_JACK_WAIT to tess_jack_wait}" --ready "$work/jack_wait.ready" "$@" \
    >"$work/jack_wait.out" 2>"$work/jack_wait.err" &
  jack_wait_pid=$!
  # Seconds, when the server is still letting go of a program just killed.
  for _ in $(seq 500); do
    [ -e "$work/jack_wait.ready" ] && return 0
    kill -0 "$jack_wait_pid" 2>/dev/null || break
    sleep 0.02
  done
  echo "FAIL: tess_jack_wait did not start: $(cat "$work/jack_wait.err")"; exit 1
}

jack_wait_end() {
  wait "$jack_wait_pid"
}

# True when the server's graph has stopped: a client stays "not finished"
# cycle after cycle. Kept as a guard for the stall jack_wait_begin and -S
# avoid, so that if it comes back it is said rather than taken for a fault.
graph_stalled() {
  local before after
  before=$(grep -c 'not finished\|Process error' "$work/jackd.log")
  sleep 0.5
  after=$(grep -c 'not finished\|Process error' "$work/jackd.log")
  [ $((after - before)) -gt 40 ]
}

# start_retrying_stall CMD [ARG...]: runs CMD, which starts the program and
# sets $app_pid; if the server's graph stalled at that start, says so (so
# that it is seen in the log), starts a new server and runs CMD once more.
# A second stall fails the test.
start_retrying_stall() {
  "$@"
  if graph_stalled; then
    echo "NOTE: the JACK server's graph stalled at the program's start; starting it again"
    kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null
    kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null  # it stays stalled
    start_jackd
    "$@"
    graph_stalled && { echo "FAIL: the JACK server's graph stalled twice at the program's start"; exit 1; }
  fi
}

# start_jack_program PROGRAM SETUP [ARG...]: PROGRAM with the ARGs playing
# SETUP through its JACK output into $work/app.log; returns once that output
# plays into the server's playback ports and (unless the first ARG is
# --midi-input=none) its MIDI input answers to Tessarine:midi_in. Sets
# $app_pid, and ${ports[@]} to its output ports.
start_jack_program() {
  local program=$1 setup=$2 want=()
  shift 2
  [ "${1:-}" = --midi-input=none ] || want=(port:Tessarine:midi_in)
  jack_wait_begin --print '^Tessarine:outport' "conn:Tessarine:outport 0>system:playback" \
    "conn:Tessarine:outport 1>system:playback" "${want[@]}"
  "$program" --audio-output=rtaudio --audio-api=jack "$@" "$setup" >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  jack_wait_end || { echo "FAIL: the program's ports did not start"; cat "$work/jack_wait.err" "$work/app.log"; exit 1; }
  mapfile -t ports <"$work/jack_wait.out"
}

# wait_window LOG [PID]: waits up to 10 s for the program's window and sets
# $window; fails the test, showing LOG, when none appears. With PID, stops
# waiting as soon as that process has ended.
wait_window() {
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --class tessarine 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    [ -n "${2:-}" ] && { kill -0 "$2" 2>/dev/null || break; }
    sleep 0.05
  done
  [ -n "$window" ] || { echo "FAIL: no window appeared"; cat "$1"; exit 1; }
}

# start_jack_rec FILE SECS LOG PORT...: jack_rec records the PORTs into FILE
# for SECS seconds, its output in LOG, its pid in $rec_pid. It may take
# seconds to start: this returns once it takes the first PORT, so that what
# is recorded is played after that.
start_jack_rec() {
  local file=$1 secs=$2 log=$3
  shift 3
  jack_wait_begin --settle 0 --timeout 20 "conn:$1>jackrec"
  jack_rec -f "$file" -d "$secs" -b 16 "$@" >"$log" 2>&1 &
  rec_pid=$!
  pids+=("$rec_pid")
  jack_wait_end || { echo "FAIL: jack_rec did not start"; cat "$work/jack_wait.err" "$log"; exit 1; }
}
