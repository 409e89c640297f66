#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# OSC garbage for a while: random datagrams, valid messages with bytes
# flipped or cut, wrong types and unknown addresses, sent to the program's
# OSC port on the loopback address. The program stays up, counts what it
# ignored, and a good message still plays afterwards.
#
#   osc_garbage.sh TESSARINE DEMO.tsn [SECONDS]   (under dbus-run-session)
set -uo pipefail

tessarine=$1
demo=$2
seconds=${3:-30}

. "$(dirname "$0")/../support/e2e.sh"
need_tools Xvfb gdbus oscsend python3
e2e_setup osc-garbage
unset QT_QPA_PLATFORM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

name=invalid.tessarine.tessarine
path=/invalid/tessarine/tessarine
prop() { gdbus call --session --dest $name --object-path $path --method org.freedesktop.DBus.Properties.Get $name.RemoteControl "$1"; }

start_xvfb
port=$((20000 + ($$ + 7) % 20000))
"$tessarine" --audio-output=null --osc-port=$port "$demo" >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
for _ in $(seq 200); do prop OscIgnored >/dev/null 2>&1 && break; sleep 0.05; done

python3 - "$port" "$seconds" >"$work/sent" <<'PY'
import random, socket, struct, sys, time
port, seconds = int(sys.argv[1]), float(sys.argv[2])
rng = random.Random(20240101)
def pad(b): return b + b"\0" * (4 - len(b) % 4)
def msg(path, types, *args):
    out = pad(path.encode()) + pad(("," + types).encode())
    for t, a in zip(types, args):
        out += {"i": lambda v: struct.pack(">i", v), "f": lambda v: struct.pack(">f", v),
                "s": lambda v: pad(v.encode()), "h": lambda v: struct.pack(">q", v),
                "d": lambda v: struct.pack(">d", v)}[t](a)
    return out
good = [msg("/tessarine/key/press", "i", 13), msg("/tessarine/key/release", "i", 13),
        msg("/tessarine/master", "f", 80.0), msg("/tessarine/killall", "")]
bad = [msg("/tessarine/key/press", "i", 47), msg("/tessarine/key/press", "i", -5),
       msg("/tessarine/key/press", "s", "q"), msg("/tessarine/master", "f", float("nan")),
       msg("/tessarine/master", "d", 1e300), msg("/tessarine/killall", "i", 1), msg("/x", ""),
       msg("/tessarine/key/press", "ii", 1, 2), b"#bundle\0" + b"\0" * 8, b"", b"/", b"\xff" * 3]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sent = 0
end = time.monotonic() + seconds
while time.monotonic() < end:
    r = rng.random()
    if r < 0.3:
        data = bytes(rng.getrandbits(8) for _ in range(rng.randint(0, 200)))
    elif r < 0.6:
        data = bytearray(rng.choice(good))
        for _ in range(rng.randint(1, 4)):
            data[rng.randrange(len(data))] = rng.getrandbits(8)
        data = bytes(data)
    elif r < 0.8:
        data = rng.choice(good)[: rng.randint(0, 15)]
    else:
        data = rng.choice(bad)
    s.sendto(data, ("127.0.0.1", port))
    sent += 1
    if sent % 200 == 0:
        time.sleep(0.01)  # a flood, not a denial of service on a shared machine
s.sendto(msg("/tessarine/killall", ""), ("127.0.0.1", port))
print(sent)
PY
sleep 0.5
kill -0 "$app" 2>/dev/null || { echo "FAIL: the program ended under OSC garbage"; cat "$work/app.log"; exit 1; }
sent=$(cat "$work/sent")
ignored=$(prop OscIgnored | grep -o '[0-9]*' | tail -n1)
echo "sent $sent datagrams, ignored $ignored"
[ "${ignored:-0}" -gt 0 ] || fail "nothing of the garbage was counted as ignored"
[ "${ignored:-0}" -lt "$sent" ] || fail "every datagram was ignored, the good ones too"
oscsend 127.0.0.1 $port /tessarine/key/press i 26
sleep 0.3
prop SoundingKeys | grep -q "26" || fail "a good OSC message no longer plays after the garbage"

kill "$app"; wait "$app" 2>/dev/null
if [ "$failures" -ne 0 ]; then cat "$work/app.log"; exit 1; fi
echo "PASS"
