#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Without a display the window says so and exits with 1 instead of Qt's
# abort; the command-line modes run as they do with one.
#
#   no_display.sh TESSARINE DEMO_FOLDER
set -uo pipefail

tessarine=$1
demo=$2

. "$(dirname "$0")/../support/e2e.sh"
e2e_setup no-display
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
ulimit -c 0
fail=0
say() { echo "FAIL: $*"; fail=1; }

# run NAME ARGS...: runs the program, its status in $rc, its output in $work/NAME.{out,err}.
run() {
  local name=$1
  shift
  "$tessarine" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  rc=$?
}

# The window: no display at all, then one named that is not there (an X
# display number nobody serves, and a Wayland socket of that name).
for args in "" "$demo/Demo.tsn"; do
  run window $args
  [ "$rc" -eq 1 ] || say "the window without a display exited $rc, not 1 (args: '$args')"
  err=$(cat "$work/window.err")
  for word in "no display found" DISPLAY WAYLAND_DISPLAY --render --dump --convert --list-audio-devices; do
    grep -qF -- "$word" <<<"$err" || say "the no-display message lacks '$word': $err"
  done
  grep -q "Reinstalling\|platform plugin" <<<"$err" && say "Qt's own abort message was shown: $err"
done
for variable in DISPLAY=:97 WAYLAND_DISPLAY=tess-no-such-wayland; do
  env "$variable" "$tessarine" >"$work/named.out" 2>"$work/named.err" </dev/null
  rc=$?
  [ "$rc" -eq 1 ] || say "$variable without its server exited $rc, not 1: $(cat "$work/named.err")"
  grep -qF "the display could not be opened (${variable})" "$work/named.err" ||
    say "$variable: the message does not name the display: $(cat "$work/named.err")"
  grep -qF -- "--render" "$work/named.err" || say "$variable: the message names no mode without a display"
done

# The command-line modes need none.
run help --help
[ "$rc" -eq 0 ] && grep -q -- "--render" "$work/help.out" || say "--help: $rc $(cat "$work/help.err")"
run version --version
[ "$rc" -eq 0 ] && grep -q "^tessarine " "$work/version.out" || say "--version: $rc $(cat "$work/version.err")"
run dump --dump "$demo/Demo.tsn"
[ "$rc" -eq 0 ] && grep -q '"keys"' "$work/dump.out" || say "--dump: $rc $(cat "$work/dump.err")"
run convert --convert "$demo/Demo.tsn" "$work/converted.tsn"
[ "$rc" -eq 0 ] && [ -s "$work/converted.tsn" ] || say "--convert: $rc $(cat "$work/convert.err")"
run render --render "$demo/Demo.tsn" "$work/out.wav" --sounds "$demo" --tail-ms 100
[ "$rc" -eq 0 ] && [ "$(head -c 4 "$work/out.wav")" = RIFF ] || say "--render: $rc $(cat "$work/render.err")"
# No sound device here either: the list may be empty (exit 1), but it is made.
run devices --list-audio-devices
{ [ "$rc" -eq 0 ] || [ "$rc" -eq 1 ]; } && grep -q "(--audio-api=alsa)" "$work/devices.out" ||
  say "--list-audio-devices: $rc $(cat "$work/devices.out" "$work/devices.err")"
grep -qi "display" "$work/devices.err" && say "--list-audio-devices asked for a display"

# A sound given where a setup belongs is refused at once, without a question.
for mode in "--dump" "--render"; do
  if [ "$mode" = --render ]; then run riff --render "$demo/bell.wav" "$work/bell-out.wav"; else run riff --dump "$demo/bell.wav"; fi
  [ "$rc" -eq 1 ] || say "$mode of a WAV file exited $rc, not 1"
  grep -qF "$demo/bell.wav: not a setup file (a RIFF file, such as a WAV sound)" "$work/riff.err" ||
    say "$mode of a WAV file: $(cat "$work/riff.err")"
done
[ -e "$work/bell-out.wav" ] && say "--render of a WAV file wrote its output"

[ "$fail" -eq 0 ] && echo "PASS"
exit "$fail"
