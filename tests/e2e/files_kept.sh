#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program keeps the user's files through what goes wrong around
# them: an output that is also an input, the file size limit (ulimit -f),
# and a sound folder bigger than the memory the process may take.
#
#   files_kept.sh TESSARINE DEMO_FOLDER
set -uo pipefail

tessarine=$1
demo=$2

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb xdotool cmp python3 truncate
e2e_setup files
cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# 1. The window's WAV output may not be the setup it opens, by any name: the
#    output is emptied when the sound starts, before the setup is read.
cp "$demo/Demo.tsn" r.tsn
cp r.tsn before.tsn
ln -s r.tsn link.tsn
ln r.tsn hard.tsn
for out in r.tsn link.tsn hard.tsn; do
  QT_QPA_PLATFORM=offscreen timeout 20 "$tessarine" --audio-output=wav:"$out" r.tsn >out.log 2>&1
  code=$?
  [ "$code" -eq 2 ] || fail "--audio-output=wav:$out r.tsn exited $code, not 2: $(cat out.log)"
  grep -q "same file" out.log || fail "--audio-output=wav:$out r.tsn did not say why: $(cat out.log)"
  cmp -s r.tsn before.tsn || fail "--audio-output=wav:$out r.tsn changed the setup"
done

# 2. Past the file size limit a write fails as any write error: "File too
#    large" with the file's name, exit 1, not a death by SIGXFSZ (153). The
#    WAV that was there stays.
(ulimit -f 1; "$tessarine" --convert r.tsn big.tsn) >convert.log 2>&1   # 1088 bytes > 1024
code=$?
[ "$code" -eq 1 ] || fail "--convert under ulimit -f exited $code, not 1: $(cat convert.log)"
grep -q "big.tsn: File too large" convert.log || fail "--convert under ulimit -f: $(cat convert.log)"
[ ! -e big.tsn ] || fail "--convert under ulimit -f left big.tsn"

# The demo with a performance: key 0 (repeat while held) pressed at 0 and
# never released, so the render runs its whole 5 s tail (880 kB).
python3 -c '
import sys
b = open("r.tsn", "rb").read()
at = 1039 + b[944] - 1  # the event count, behind the folder
event = bytes(4) + bytes(2) + bytes([1]) + bytes(4)
open("played.tsn", "wb").write(b[:at] + bytes([0, 1]) + event + b[at + 2:])
'
printf 'RIFF old take' >take.wav
cp take.wav take-before.wav
(ulimit -f 50; "$tessarine" --render played.tsn take.wav --sounds "$demo") >render.log 2>&1
code=$?
[ "$code" -eq 1 ] || fail "--render under ulimit -f exited $code, not 1: $(cat render.log)"
grep -q "take.wav: File too large" render.log || fail "--render under ulimit -f: $(cat render.log)"
cmp -s take.wav take-before.wav || fail "--render under ulimit -f changed the WAV that was there"
ls take.wav.saving.* >/dev/null 2>&1 && fail "--render under ulimit -f left its partial file"

# 3. A sound folder far bigger than the process may map (ulimit -v): the
#    window loads what fits and shows "Failed to load some sounds." instead
#    of dying inside that note. The sounds are sparse files, so they take
#    no disk; the setup lies in a folder of its stored folder's name.
start_xvfb
mkdir demo
cp "$demo/Demo.tsn" demo/
# 2000 mono 16-bit sounds of 200000 data bytes each: 400 MB.
for i in $(seq 1000 2999); do
  printf 'RIFF\x64\x0d\x03\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00data\x40\x0d\x03\x00' >"demo/s$i.wav"
done
truncate -s $((44 + 200000)) demo/s*.wav

# What the window takes with an empty folder, to set the limit from.
mkdir empty
cp "$demo/Demo.tsn" empty/
"$tessarine" --audio-output=null empty/Demo.tsn >baseline.log 2>&1 &
baseline=$!
pids+=("$baseline")
wait_window baseline.log "$baseline"
sleep 1
size_kb=$(awk '/^VmSize/ {print $2}' "/proc/$baseline/status")
kill "$baseline"
wait "$baseline" 2>/dev/null
limit_kb=$((size_kb + 150 * 1024))  # 400 MB of sounds do not fit

(ulimit -v "$limit_kb"; exec "$tessarine" --audio-output=null demo/Demo.tsn) >limited.log 2>&1 &
limited=$!
pids+=("$limited")
note=""
for _ in $(seq 400); do
  note=$(xdotool search --onlyvisible --pid "$limited" --name '^NOTE!$' 2>/dev/null | head -n1)
  [ -n "$note" ] && break
  kill -0 "$limited" 2>/dev/null || break
  sleep 0.05
done
sleep 1  # the note laid out and painted
if [ -z "$note" ] || ! kill -0 "$limited" 2>/dev/null; then
  wait "$limited" 2>/dev/null
  fail "under ulimit -v $limit_kb the window showed no note (exit $?): $(cat limited.log)"
else
  kill "$limited"
  wait "$limited" 2>/dev/null
fi

[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
