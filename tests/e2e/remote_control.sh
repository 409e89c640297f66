#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The remote control on a session bus of the test's own: gdbus calls and the
# forwarding command line play, release and kill keys and set the master
# volume of the running copy; with no copy running the command line says so
# and exits 1, needing no display; a second copy takes a numbered name that
# --instance chooses and says which copy it is in its title; OSC messages on
# the loopback address play the same keys.
#
#   remote_control.sh TESSARINE DEMO.tsn   (under dbus-run-session)
set -uo pipefail

tessarine=$1
demo=$2

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool gdbus oscsend
e2e_setup remote
unset QT_QPA_PLATFORM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: run under dbus-run-session"; exit 1; }

name=invalid.tessarine.tessarine
path=/invalid/tessarine/tessarine
iface=$name.RemoteControl
call() { local dest=$1 method=$2; shift 2; gdbus call --session --dest "$dest" --object-path $path --method "$iface.$method" "$@"; }
prop() { gdbus call --session --dest "$1" --object-path $path --method org.freedesktop.DBus.Properties.Get $iface "$2"; }
wait_name() {
  for _ in $(seq 200); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true && return 0
    sleep 0.05
  done
  echo "FAIL: nothing took $1 on the bus"; cat "$work"/app*.log; exit 1
}

# No copy runs, and there is no display either: said, exit 1, no window.
( unset DISPLAY WAYLAND_DISPLAY; "$tessarine" --tap q ) >"$work/none.out" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "--tap with no copy running exited $status, expected 1"
grep -q "is not running" "$work/none.out" || fail "--tap with no copy running said: $(cat "$work/none.out")"
( unset DISPLAY; "$tessarine" --press 'nokey' ) >"$work/bad.out" 2>&1
[ $? -eq 2 ] || fail "--press with a name of no key did not exit 2"
grep -q "names no playing key" "$work/bad.out" || fail "--press nokey said: $(cat "$work/bad.out")"

start_xvfb
port=$((20000 + $$ % 20000))
"$tessarine" --audio-output=null --osc-port=$port "$demo" >"$work/app1.log" 2>&1 &
app1=$!
pids+=("$app1")
wait_name $name

# gdbus: Press and Release by character, Tap by number, KillAll; the properties.
call $name Press a >/dev/null || fail "Press a was refused"
prop $name SoundingKeys | grep -q "26" || fail "key 26 does not sound after Press a: $(prop $name SoundingKeys)"
call $name Release a >/dev/null || fail "Release a was refused"
gone() { for _ in $(seq 40); do prop "$1" SoundingKeys | grep -qw "$2" || return 0; sleep 0.05; done; return 1; }
gone $name 26 || fail "gate key 26 still sounds after Release a: $(prop $name SoundingKeys)"
# Tap by number: the loop-toggle key 37 is latched on by a press and its release.
call $name Tap "'37'" >/dev/null || fail "Tap 37 was refused"
sleep 0.3
prop $name SoundingKeys | grep -qw "37" || fail "loop-toggle key 37 does not sound after Tap 37"
call $name Press a >/dev/null || fail "Press a was refused the second time"
call $name KillAll >/dev/null || fail "KillAll was refused"
gone $name 37 && gone $name 26 || fail "keys still sound after KillAll: $(prop $name SoundingKeys)"
call $name Release a >/dev/null || fail "Release a after KillAll was refused"  # the router still holds it
prop $name Title | grep -q "demo" || fail "the Title property is $(prop $name Title)"
call $name Press Ü >/dev/null 2>"$work/err" && fail "Press of no key was taken"
grep -q "names no playing key" "$work/err" || fail "Press of no key said: $(cat "$work/err")"
call $name SetMaster 70 >/dev/null || fail "SetMaster 70 was refused"
prop $name MasterVolume | grep -q "70" || fail "the master volume is $(prop $name MasterVolume) after SetMaster 70"
call $name SetMaster 101 >/dev/null 2>&1 && fail "SetMaster 101 was taken"

# The command line forwards to the running copy and exits 0.
( unset DISPLAY; "$tessarine" --press z ) || fail "--press z exited $?"
prop $name SoundingKeys | grep -q "37" || fail "key 37 does not sound after --press z"
( unset DISPLAY; "$tessarine" --kill-all ) || fail "--kill-all exited $?"
sleep 0.3
prop $name SoundingKeys | grep -q "37" && fail "key 37 still sounds after --kill-all"
( unset DISPLAY; "$tessarine" --release z ) || fail "--release z exited $?"  # held since --press z
( unset DISPLAY; "$tessarine" --press a ) || fail "--press a exited $?"
prop $name SoundingKeys | grep -qw "26" || fail "key 26 does not sound after --press a"
( unset DISPLAY; "$tessarine" --release a ) || fail "--release a exited $?"
gone $name 26 || fail "key 26 still sounds after --release a"
( unset DISPLAY; "$tessarine" --tap z ) || fail "--tap z exited $?"
sleep 0.3
prop $name SoundingKeys | grep -qw "37" || fail "key 37 does not sound after --tap z"
( unset DISPLAY; "$tessarine" --tap z ) || fail "--tap z exited $? the second time"
gone $name 37 || fail "key 37 still sounds after a second --tap z"
( unset DISPLAY; "$tessarine" --master 55 ) || fail "--master 55 exited $?"
prop $name MasterVolume | grep -q "55" || fail "the master volume is $(prop $name MasterVolume) after --master 55"

# OSC on the loopback address: the same keys.
oscsend 127.0.0.1 $port /tessarine/key/press i 13
sleep 0.3
prop $name SoundingKeys | grep -q "13" || fail "OSC press of key 13 does not sound"
oscsend 127.0.0.1 $port /tessarine/master f 42.0
sleep 0.3
prop $name MasterVolume | grep -q "42" || fail "OSC master 42 gave $(prop $name MasterVolume)"
oscsend 127.0.0.1 $port /tessarine/killall
oscsend 127.0.0.1 $port /tessarine/key/press i 99
oscsend 127.0.0.1 $port /no/such/thing s x
sleep 0.3
prop $name SoundingKeys | grep -q "13" && fail "key 13 still sounds after OSC killall"
prop $name OscIgnored | grep -q "uint64 2" || fail "two bad OSC messages, counted: $(prop $name OscIgnored)"
if command -v ss >/dev/null; then
  listen=$(ss -Hulnp | grep ":$port ")
  echo "$listen" | grep -q "127.0.0.1:$port" || fail "OSC does not listen on 127.0.0.1 only: $listen"
fi

# A second copy, started empty, takes a numbered name and says so in its
# title; Open gives it the setup, as a file dropped on it would.
"$tessarine" --audio-output=null >"$work/app2.log" 2>&1 &
app2=$!
pids+=("$app2")
wait_name $name.Instance2
titles=$(xdotool search --onlyvisible --name '\[copy 2\]' 2>/dev/null | wc -l)
for _ in $(seq 100); do
  [ "$titles" -ge 1 ] && break
  sleep 0.05
  titles=$(xdotool search --onlyvisible --name '\[copy 2\]' 2>/dev/null | wc -l)
done
[ "$titles" -eq 1 ] || fail "no window says it is copy 2"
call $name.Instance2 Open "$demo" >/dev/null || fail "Open was refused"
for _ in $(seq 100); do prop $name.Instance2 Title | grep -q "demo" && break; sleep 0.05; done
prop $name.Instance2 Title | grep -q "demo" || fail "Open did not open the setup in copy 2: $(prop $name.Instance2 Title)"
( unset DISPLAY; "$tessarine" --instance=2 --press q ) || fail "--instance=2 --press q exited $?"
prop $name.Instance2 SoundingKeys | grep -q "13" || fail "copy 2 does not sound key 13"
prop $name SoundingKeys | grep -q "13" && fail "copy 1 sounds key 13 meant for copy 2"
prop $name.Instance2 Instance | grep -q "2" || fail "copy 2 says it is copy $(prop $name.Instance2 Instance)"
( unset DISPLAY; "$tessarine" --instance=3 --kill-all ) >"$work/three.out" 2>&1
[ $? -eq 1 ] || fail "--instance=3 with two copies running did not exit 1"
grep -q "copy 3 of Tessarine is not running" "$work/three.out" || fail "--instance=3 said: $(cat "$work/three.out")"

kill "$app2" "$app1"
wait "$app2" "$app1" 2>/dev/null
if [ "$failures" -ne 0 ]; then
  echo "program output:"; cat "$work"/app*.log
  exit 1
fi
echo "PASS"
