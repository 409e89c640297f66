#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages the project needs; skips what is installed.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libxcb-xkb-dev
  librtaudio-dev libasound2-dev   # ALSA's own messages are silenced through its handler
  librtmidi-dev libjack-jackd2-dev   # MIDI input through RtMidi; the JACK output and JACK MIDI on libjack, whose messages are silenced
  libsamplerate0-dev   # only the mixer benchmark's reference resampler
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  clang-format clang-tidy   # .clang-format and .clang-tidy (by hand, DEVELOPING.md)
  fonts-liberation2
  jackd2 jack-tools pulseaudio pulseaudio-utils   # the real-server tests (jackd2 has jack_bufsize, jack_lsp)
  python3              # the layering check
  xvfb xauth xdotool x11-xkb-utils
  openbox   # a window manager for the About box test
  lintian desktop-file-utils appstream man-db   # the package checks
  libpipewire-0.3-dev   # the native PipeWire output
  libpulse-dev   # the native PulseAudio output (and the latency command's Pulse recorder)
  # the latency command: key presses through XTest, recorders on JACK and Pulse
  libx11-dev libxtst-dev   # and libjack-jackd2-dev, libpulse-dev, above
  # PipeWire as a desktop runs it, beside PulseAudio: the Pulse service runs
  # from the pipewire packages' own module (pipewire-pulse would only add its
  # configuration and session units)
  pipewire pipewire-bin wireplumber pipewire-jack dbus-daemon
  # keys from beside the window: the X11 grabs (libxcb1-dev, above), the portal
  # and the remote control (Qt's D-Bus module comes with qt6-base-dev), OSC
  liblo-dev
  # their tests: gdbus (the private session bus is dbus-daemon's, above), the real desktop portal before a
  # backend of the tests' own (Debian's python3 with dbus and GLib), oscsend, ss
  libglib2.0-bin xdg-desktop-portal python3-dbus python3-gi liblo-tools iproute2
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks about real-time priority; the default answer is fine.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
