// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RenderCommand.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "audio/mixer/MixerDevice.h"
#include "audio/output/WavStreamWriter.h"
#include "cli/CommandModes.h"
#include "cli/StreamNotes.h"
#include "document/Heartbeat.h"
#include "document/OfflinePlay.h"
#include "engine/SoundEngine.h"
#include "platform/Clock.h"
#include "platform/ReplacementFile.h"
#include "recorder/Performance.h"
#include "setup/Setup.h"
#include "setup/SetupFile.h"

namespace tessarine {

namespace {

constexpr std::uint32_t kDefaultRate = 44100;
constexpr std::int64_t kDefaultTailMs = 5000;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Frames written to the file at a time.
constexpr std::uint32_t kBlockFrames = 4096;
constexpr const char* kUsage =
    "usage: tessarine --render SETUP.tsn OUT.wav [--sounds DIR] [--rate HZ] [--tail-ms MS] [--start-at-once]";

struct RenderArgs {
  std::string setupPath;
  std::string outPath;
  std::string soundsDir;
  std::uint32_t rate = kDefaultRate;
  std::int64_t tailMs = kDefaultTailMs;
  bool startAtOnce = false;
};

// Takes the whole text or nothing: "48k" fails because strtoll stops before the terminator. A
// number too large for long long saturates and then fails the range check. out is written only on
// success.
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
    if (a == kStartAtOnceOption) {
      args->startAtOnce = true;
      continue;
    }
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
  std::int64_t Now() override { return now; }
  std::int64_t now = 0;
};

// The first millisecond (from 1, the first tick) at which the performance
// clock shows `time`.
std::int64_t DueMs(std::int32_t time) {
  return time <= 0 ? 1 : std::max<std::int64_t>(1, Performance::FirstMsReaching(time));
}

// Cuts to tenths without rounding: 12345 ms gives "12.3 s".
std::string Seconds(std::int64_t ms) {
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

// A render must fit a WAV file: refused before anything is loaded or written.
bool FitsInWav(const Performance& performance, const RenderArgs& args) {
  const std::uint64_t frames = LongestRenderFrames(performance, args.rate, args.tailMs);
  if (frames <= WavStreamWriter::kMaxDataBytes / WavStreamWriter::kBytesPerFrame) return true;
  // The same frame limit as a duration at the chosen rate, for the message: a lower rate allows a
  // longer render.
  const std::int64_t limitMs = static_cast<std::int64_t>(WavStreamWriter::kMaxDataBytes /
                                                         WavStreamWriter::kBytesPerFrame * 1000 / args.rate);
  std::cerr << "The render would be longer than a WAV file can hold (" << Seconds(limitMs) << " at " << args.rate
            << " Hz): the performance plays for " << Seconds(PlaybackEndMs(performance))
            << " and --tail-ms adds up to " << Seconds(args.tailMs) << ".\n";
  return false;
}

}  // namespace

OptionResult StartAtOnceOption::Parse(std::string_view arg) {
  if (!rendering) rendering = arg == "--render";
  if (*rendering || arg != kStartAtOnceOption) return OptionResult::NotThis;
  on = true;
  return OptionResult::Taken;
}

std::int64_t PlaybackEndMs(const Performance& performance) {
  // The smaller of the two keeps the loop inside events even when count is larger.
  const int available = std::min<int>(performance.count, static_cast<int>(performance.events.size()));
  // One event replays per tick at most, and none before its time.
  std::int64_t tick = 0;
  for (int i = 0; i < available; ++i) {
    // Events due at 5, 5 and 6 ms replay on ticks 5, 6 and 7, so playback stops on tick 8. With no
    // events it stops on tick 1.
    tick = std::max(tick + 1, DueMs(performance.events[static_cast<std::size_t>(i)].time));
  }
  return tick + 1;
}

// Multiplies before dividing, as the render loop does for its frame target: 1000 ms of playback
// and a 5000 ms tail at 44100 Hz make 264600 frames.
std::uint64_t LongestRenderFrames(const Performance& performance, std::uint32_t rate, std::int64_t tailMs) {
  // At most 32767 events of up to 2^31 sixtieths of a second: no overflow.
  return static_cast<std::uint64_t>(PlaybackEndMs(performance) + tailMs) * rate / 1000;
}

namespace {

// A status that lets the render go on; any other is the exit code.
constexpr int kGoOn = 0;

// The setup and its performance, refused where the render could not write
// them: an output that is the setup, a setup that does not read, a render
// too long for a WAV file. Nothing is opened for writing before.
int ReadSetupToRender(const RenderArgs& args, OfflinePlay& play) {
  if (SameFile(args.outPath, args.setupPath)) {
    std::cerr << "tessarine: " << args.outPath << ": is the same file as the setup " << args.setupPath
              << "; nothing was written\n";
    return kExitUsage;
  }
  if (!ReadSetupForCommandLine(args.setupPath, play.setup, play.performance, std::cerr)) return kExitFailed;
  play.setup.filePath = args.setupPath;
  if (!FitsInWav(play.performance, args)) return kExitFailed;
  return kGoOn;
}

// The sounds as the window would find them (or from --sounds); a folder not
// found is told and the render goes on silent. Refused when the output is
// one of the sounds.
int LoadSoundsToRender(const RenderArgs& args, OfflinePlay& play) {
  const bool loaded = args.soundsDir.empty() ? play.LocateSoundFolder() : play.LoadSoundFolder(args.soundsDir);
  if (!loaded)
    play.notes.ShowNote("Problem locating sound directory:\n" +
                        (args.soundsDir.empty() ? play.setup.soundFolder : args.soundsDir));
  for (int i = 0; i < play.soundList.EntryCount(); ++i) {
    const std::string sound = play.setup.soundFolder + "/" + play.soundList.EntryText(i);
    if (SameFile(args.outPath, sound)) {
      std::cerr << "tessarine: " << args.outPath << ": is the same file as the sound " << sound
                << "; nothing was written\n";
      return kExitUsage;
    }
  }
  return kGoOn;
}

// Ticks n at n ms, as the window would tick: the due ones run, the others
// are counted; a pass that ends by itself makes the next tick run. The mix
// goes to `writer` in blocks until playback has ended and the voices are
// silent, or the tail has passed. False when a write failed.
bool PlayInto(WavStreamWriter& writer, const RenderArgs& args, OfflinePlay& play, MixerDevice& device,
              VirtualClock& clock) {
  std::vector<std::int16_t> block(2 * static_cast<std::size_t>(kBlockFrames));
  std::uint32_t filled = 0;
  bool written = true;
  auto flush = [&] {
    written = written && writer.Write(block.data(), filled);
    filled = 0;
  };
  Heartbeat heartbeat(play.engine, play.performance);
  std::uint64_t passEnds = device.PassEnds();
  std::uint64_t framesDone = 0;
  std::int64_t playbackEndedAt = -1;
  for (std::int64_t ms = 1; written; ++ms) {
    clock.now = ms;
    heartbeat.AdvanceTo(ms);
    const std::uint64_t target = static_cast<std::uint64_t>(ms) * args.rate / 1000;
    const auto n = static_cast<std::uint32_t>(target - framesDone);
    if (filled + n > kBlockFrames) flush();
    device.RenderInt16(block.data() + 2 * static_cast<std::size_t>(filled), n);
    filled += n;
    framesDone = target;
    if (device.PassEnds() != passEnds) {
      passEnds = device.PassEnds();
      heartbeat.NoteChange();
    }
    if (play.performance.playing) continue;
    if (playbackEndedAt < 0) playbackEndedAt = ms;
    if (!play.engine.AnyFlaggedSounding() || ms - playbackEndedAt >= args.tailMs) break;
  }
  flush();
  return written;
}

// Written beside the output and renamed over it at the end: a render that
// fails keeps the WAV that was there.
int WriteRender(const RenderArgs& args, OfflinePlay& play, MixerDevice& device) {
  VirtualClock clock;
  play.StartPlaying(clock);  // at 0 ms
  WavStreamWriter writer;
  if (!writer.Open(args.outPath, args.rate, WavStreamWriter::Mode::Replace)) {
    std::cerr << "Could not write " << args.outPath << ": " << writer.Error() << '\n';
    return kExitFailed;
  }
  const bool written = PlayInto(writer, args, play, device, clock);
  if (!written) writer.Abandon();
  if (!written || !writer.Close()) {
    std::cerr << "Could not write " << args.outPath << ": " << writer.Error() << '\n';
    return kExitFailed;
  }
  return 0;
}

}  // namespace

int RunRender(int argc, char** argv) {
  RenderArgs args;
  if (!ParseArgs(argc, argv, &args)) {
    std::cerr << kUsage << '\n';
    return kExitUsage;
  }
  StreamNotes notes(std::cerr);
  MixerDevice device(args.rate);
  OfflinePlay play(&device, nullptr, notes);  // nothing is shown of the keys
  if (const int status = ReadSetupToRender(args, play); status != kGoOn) return status;
  play.engine.SetStartAtOnce(args.startAtOnce);
  if (const int status = LoadSoundsToRender(args, play); status != kGoOn) return status;
  return WriteRender(args, play, device);
}

}  // namespace tessarine
