// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A PipeWire graph of the test's own, as a desktop runs it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/output/RealServerHelpers.h"

namespace tessarine::test {

using namespace std::chrono_literals;

// PipeWire as a desktop runs it, but all of its own: a session bus, the
// daemon and the session manager in a fresh runtime folder, and a null sink
// standing for the speakers. With `withPulseService`, also PipeWire's Pulse
// service (from pipewire's own module, on a configuration of our own, so
// PulseAudio may stay installed beside it), reached through PULSE_SERVER.
class PipeWireServer {
 public:
  static constexpr const char* kSink = "tess_null";

  explicit PipeWireServer(bool withSessionManager = true, bool withPulseService = false) {
    for (const char* program : {"pipewire", "wireplumber", "dbus-daemon", "pw-cli", "pw-record", "pactl"})
      if (!Shell(std::string("command -v ") + program + " >/dev/null 2>&1")) missing = program;
    if (!missing.empty()) return;
    char pattern[] = "/tmp/tess-pipewire-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    log = dir + "/server.log";
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "PIPEWIRE_RUNTIME_DIR"}) setenv(name, dir.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/bus").c_str(), 1);
    unsetenv("PIPEWIRE_REMOTE");
    pids.push_back(SpawnLogged(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + dir + "/bus"}, log));
    if (!WaitFor([&] { return std::filesystem::exists(dir + "/bus"); })) return;
    withManager = withSessionManager;
    withPulse = withPulseService;
    if (withPulse) {
      std::filesystem::create_directories(dir + "/pulse");
      std::ofstream(dir + "/pulse-service.conf")
          << "context.properties = { log.level = 2 }\n"
             "context.spa-libs = { support.* = support/libspa-support }\n"
             "context.modules = [\n"
             "  { name = libpipewire-module-protocol-native }\n"
             "  { name = libpipewire-module-client-node }\n"
             "  { name = libpipewire-module-adapter }\n"
             "  { name = libpipewire-module-metadata }\n"
             "  { name = libpipewire-module-protocol-pulse args = { server.address = [ \"unix:"
          << dir
          << "/pulse/native\" ] } }\n"
             "]\n";
      setenv("PULSE_SERVER", ("unix:" + dir + "/pulse/native").c_str(), 1);
    } else {
      unsetenv("PULSE_SERVER");
    }
    ready = StartDaemon();
  }
  ~PipeWireServer() {
    for (auto it = pids.rbegin(); it != pids.rend(); ++it) Finish(*it);
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  // The daemon goes (with the Pulse service, which lives on it).
  void StopDaemon() {
    for (pid_t* pid : {&pulse, &daemon}) {
      if (*pid <= 0) continue;
      Finish(*pid);
      pids.erase(std::remove(pids.begin(), pids.end(), *pid), pids.end());  // reaped: its number may come again
      *pid = -1;
    }
  }
  // The daemon, the session manager (unless left out) and the null sink.
  bool StartDaemon() {
    daemon = SpawnLogged({"pipewire"}, log);
    pids.push_back(daemon);
    if (!WaitFor([] { return Shell("pw-cli info 0 >/dev/null 2>&1"); })) return false;
    if (withManager) pids.push_back(SpawnLogged({"wireplumber"}, log));
    const std::string sink =
        std::string("pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=") + kSink +
        " media.class=Audio/Sink object.linger=true audio.position=[FL FR] }' >/dev/null 2>&1";
    if (!Shell(sink) || !WaitFor([] { return Shell(std::string("pw-cli ls Node 2>/dev/null | grep -q ") + kSink); }))
      return false;
    if (!withPulse) return true;
    pulse = SpawnLogged({"pipewire", "-c", dir + "/pulse-service.conf"}, log);
    pids.push_back(pulse);
    return WaitFor([] { return Shell("pactl info >/dev/null 2>&1"); }) &&
           WaitFor([] { return Shell(std::string("pactl set-default-sink ") + kSink + " >/dev/null 2>&1"); });
  }
  std::string Log() const { return FileText(log); }

  std::string missing;
  std::string dir;
  std::string log;
  std::vector<pid_t> pids;
  pid_t daemon = -1;
  pid_t pulse = -1;
  bool withManager = true;
  bool withPulse = false;
  bool ready = false;
};

#define REQUIRE_SERVER(server)                                                            \
  if (!(server).missing.empty()) GTEST_SKIP() << (server).missing << " is not installed"; \
  ASSERT_TRUE((server).ready) << "PipeWire did not start\n" << (server).Log()

}  // namespace tessarine::test
