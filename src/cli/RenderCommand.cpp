#include "cli/RenderCommand.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "audio/EnginePanel.h"
#include "audio/SoundEngine.h"
#include "audio/SoundList.h"
#include "audio/mixer/MixerDevice.h"
#include "cli/StreamNotes.h"
#include "platform/Clock.h"
#include "platform/Modifiers.h"
#include "recorder/Performance.h"
#include "setup/Setup.h"
#include "setup/SetupFile.h"
#include "setup/SoundFolder.h"

namespace tessarine {

namespace {

constexpr std::uint32_t kDefaultRate = 44100;
constexpr std::int64_t kDefaultTailMs = 5000;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr const char* kUsage =
    "usage: tessarine --render SETUP.tsn OUT.wav [--sounds DIR] [--rate HZ] [--tail-ms MS]";

struct RenderArgs {
  std::string setupPath;
  std::string outPath;
  std::string soundsDir;
  std::uint32_t rate = kDefaultRate;
  std::int64_t tailMs = kDefaultTailMs;
};

bool ParseNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  *out = v;
  return true;
}

bool ParseArgs(int argc, char** argv, RenderArgs* args) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::int64_t n = 0;
    if (a == "--render") continue;
    if (a == "--sounds" || a == "--rate" || a == "--tail-ms") {
      if (i + 1 >= argc) return false;
      const std::string v = argv[++i];
      if (a == "--sounds") {
        args->soundsDir = v;
      } else if (a == "--rate") {
        if (!ParseNumber(v, 8000, 192000, &n)) return false;
        args->rate = static_cast<std::uint32_t>(n);
      } else {
        if (!ParseNumber(v, 0, 24LL * 3600 * 1000, &n)) return false;
        args->tailMs = n;
      }
    } else if (a.rfind("--", 0) == 0) {
      return false;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return false;
  args->setupPath = positional[0];
  args->outPath = positional[1];
  return true;
}

// Milliseconds of the render, set by the loop.
class VirtualClock : public Clock {
 public:
  std::int32_t Now() override { return now; }
  std::int32_t now = 0;
};

// No key is held during a render.
class NoModifiers : public Modifiers {
 public:
  bool IsAltDown() const override { return false; }
  bool IsCtrlDown() const override { return false; }
  bool IsLeftButtonDown() const override { return false; }
};

// The engine's panel while rendering: nothing is shown.
class SilentPanel : public EnginePanel {
 public:
  void SetKeyIndicator(int, int) override {}
  void SetKeyNumber(int, int) override {}
  void RefreshMuteButton(int) override {}
};

void PutLe(std::vector<char>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& stereo, std::uint32_t rate) {
  const std::uint64_t dataBytes = stereo.size() * sizeof(std::int16_t);
  if (dataBytes > 0xFFFFFFFFull - 36) return false;
  std::vector<char> header;
  header.insert(header.end(), {'R', 'I', 'F', 'F'});
  PutLe(header, static_cast<std::uint32_t>(36 + dataBytes), 4);
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(header, 16, 4);
  PutLe(header, 1, 2);  // PCM
  PutLe(header, 2, 2);
  PutLe(header, rate, 4);
  PutLe(header, rate * 4, 4);
  PutLe(header, 4, 2);
  PutLe(header, 16, 2);
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  PutLe(header, static_cast<std::uint32_t>(dataBytes), 4);
  std::vector<char> body;
  body.reserve(static_cast<std::size_t>(dataBytes));
  for (std::int16_t s : stereo) PutLe(body, static_cast<std::uint16_t>(s), 2);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int RunRender(int argc, char** argv) {
  RenderArgs args;
  if (!ParseArgs(argc, argv, &args)) {
    std::cerr << kUsage << '\n';
    return kExitUsage;
  }
  StreamNotes notes(std::cerr);
  Setup setup;
  Performance performance;
  if (!ReadSetupFile(args.setupPath, setup, performance, notes)) return kExitFailed;
  setup.filePath = args.setupPath;

  MixerDevice device(args.rate);
  SilentPanel panel;
  SoundNameList soundList;
  NoModifiers modifiers;
  SoundEngine engine;
  SoundEngineWiring wiring;
  wiring.setup = &setup;
  wiring.panel = &panel;
  wiring.soundList = &soundList;
  wiring.device = &device;
  wiring.modifiers = &modifiers;
  wiring.notes = &notes;
  wiring.recorder = &performance;
  engine.Init(wiring);

  const bool loaded = args.soundsDir.empty() ? LocateSoundFolder(setup, engine, soundList)
                                             : LoadSoundFolder(setup, engine, soundList, args.soundsDir);
  if (!loaded)
    notes.ShowNote("Problem locating sound directory:\n" +
                   (args.soundsDir.empty() ? setup.soundFolder : args.soundsDir));

  VirtualClock clock;
  PerformancePorts ports;
  ports.clock = &clock;
  ports.replay = &engine;
  performance.Attach(ports);
  performance.StartPlaying();  // at 0 ms

  std::vector<std::int16_t> mix;
  std::uint64_t framesDone = 0;
  std::int64_t playbackEndedAt = -1;
  for (std::int64_t ms = 1;; ++ms) {
    clock.now = static_cast<std::int32_t>(ms);
    engine.Tick();
    if (performance.playing) performance.PlayStep();
    const std::uint64_t target = static_cast<std::uint64_t>(ms) * args.rate / 1000;
    if (target > framesDone) {
      const std::size_t at = mix.size();
      mix.resize(at + static_cast<std::size_t>(target - framesDone) * 2);
      device.RenderInt16(mix.data() + at, static_cast<std::uint32_t>(target - framesDone));
      framesDone = target;
    }
    if (performance.playing) continue;
    if (playbackEndedAt < 0) playbackEndedAt = ms;
    if (!engine.AnyFlaggedSounding() || ms - playbackEndedAt >= args.tailMs) break;
  }

  if (!WriteWav(args.outPath, mix, args.rate)) {
    std::cerr << "Could not write " << args.outPath << '\n';
    return kExitFailed;
  }
  return 0;
}

}  // namespace tessarine
