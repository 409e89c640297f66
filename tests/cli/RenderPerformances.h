// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Varied recorded performances with their sounds, built in code: fades with
// and without quick fade, toggles, passes that end by themselves (991, 995),
// bends and holds, pans, levels, mutes, master changes, stops, and one
// performance of the full 32767 events.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/EngineRig.h"
#include "cli/StreamNotes.h"
#include "recorder/Performance.h"
#include "recorder/PerformanceEvent.h"
#include "setup/Setup.h"
#include "setup/SetupFile.h"

namespace tessarine::test {

// Sounds: 0 a seamless 1000 Hz sine (loops), 1 a 20 ms decaying burst (short
// passes), 2 a stereo saw of 50 ms.
inline void WriteRenderSounds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::vector<std::int16_t> sine(4410);
  for (std::size_t i = 0; i < sine.size(); ++i)
    sine[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * 3.14159265358979323846 * i / 44.1)));
  fakes::WriteFile(folder / "a-sine.wav", fakes::WavBytes(sine));
  std::vector<std::int16_t> burst(882);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < burst.size(); ++i) {
    x = x * 1103515245u + 12345u;
    const double decay = 1.0 - static_cast<double>(i) / static_cast<double>(burst.size());
    burst[i] = static_cast<std::int16_t>(static_cast<std::int32_t>((x >> 16) & 0x7FFF) - 16384) / 2;
    burst[i] = static_cast<std::int16_t>(burst[i] * decay);
  }
  fakes::WriteFile(folder / "b-burst.wav", fakes::WavBytes(burst));
  std::vector<std::int16_t> saw(2 * 2205);
  for (std::size_t i = 0; i < saw.size() / 2; ++i) {
    saw[2 * i] = static_cast<std::int16_t>(static_cast<int>(i % 100) * 200 - 10000);
    saw[2 * i + 1] = static_cast<std::int16_t>(static_cast<int>(i % 73) * 250 - 9000);
  }
  fakes::WriteFile(folder / "c-saw.wav", fakes::WavBytes(saw, 2, 22050));
}

struct RenderCase {
  std::string name;
  Setup setup;
  Performance performance;
  std::vector<std::string> extraArgs;  // for the render command
};

inline void Put(Performance& p, std::vector<PerformanceEvent> events) {
  // The count is a 16-bit signed number, so 32767 events are the most it can hold.
  p.count = static_cast<std::int16_t>(events.size());
  p.Reset();
  // Must come before the copy, which writes over existing elements and does not add any.
  p.Grow(static_cast<double>(events.size()));
  std::copy(events.begin(), events.end(), p.events.begin());
}

inline Setup BaseSetup(const std::filesystem::path& folder) {
  Setup s;
  s.soundFolder = folder.string();
  s.masterVolume = 90;
  for (int k = 0; k < kKeyCount; ++k) {
    KeySlot& key = s.keys[k];
    // Sounds repeat every three keys and modes every four, so twelve keys in a row cover each
    // pairing of the two.
    key.sampleIndex = static_cast<std::int16_t>(k % 3);
    key.note = static_cast<std::int16_t>(48 + k % 20);
    // Gives 40 to 100: key 4 gets 40 + 28 = 68. The pan below lies in 1..200 and the fine tune in
    // -100..100.
    key.volume = static_cast<std::int16_t>(40 + (k * 7) % 61);
    key.pan = static_cast<std::int16_t>(1 + (k * 37) % 200);
    key.fineTune = static_cast<std::int16_t>((k * 13) % 201 - 100);
    // The event lists below rely on this order: key % 4 tells what a press or release does.
    // Changing it changes the meaning of each case and of the switch in LongPerformance.
    key.playMode = std::array<std::int16_t, 4>{play_mode::kGate, play_mode::kToggle, play_mode::kRepeatWhileHeld,
                                               play_mode::kLoopToggle}[k % 4];
  }
  return s;
}

// A long performance from a fixed generator: phrases on keys that are free,
// each a press followed by what the key's mode makes of it, with bends,
// pans, levels, mutes and master changes between; exactly 32767 events.
inline std::vector<PerformanceEvent> LongPerformance() {
  std::vector<PerformanceEvent> events;
  events.push_back({0, 0, event_type::kMasterVolume, 85});
  std::uint32_t x = 2463534242u;
  auto next = [&x](std::uint32_t n) {
    // These shifts never turn a nonzero state into zero, so the sequence does not get stuck. Each
    // call moves the state on, so one call more or less changes the events after it and the
    // checksum of the whole case.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x % n;
  };
  // For each key, the first tick at which it may be pressed again; zero means free from the start.
  std::array<std::int32_t, kKeyCount> freeAt{};
  std::int32_t t = 0;
  while (events.size() < static_cast<std::size_t>(kMaxPerformanceEvents)) {
    // Steps of 0 to 2 ticks are shorter than the phrases, so phrases on different keys overlap.
    // Time also moves on when the key drawn is busy, so the loop cannot hang on busy keys.
    t += static_cast<std::int32_t>(next(3));
    const auto key = static_cast<std::int16_t>(next(kKeyCount));
    if (freeAt[key] > t) continue;
    // Gives 4 to 43 ticks. The minimum of 4 keeps the end of the phrase from coming before its
    // last inner event, the unmute at t + 4.
    const std::int32_t len = 4 + static_cast<std::int32_t>(next(40));
    events.push_back({t, key, event_type::kKeyDown, 0});
    switch (key % 4) {
      case 0:  // gate: bends, a hold, maybe a mute, then the release
        // Bends from -30 to 30; the one sent during the hold stays within -10 to 10.
        events.push_back({t + 1, key, event_type::kPitchBend, static_cast<std::int32_t>(next(61)) - 30});
        events.push_back({t + 2, key, event_type::kHoldPitch, 1});
        events.push_back({t + 3, key, event_type::kPitchBend, static_cast<std::int32_t>(next(21)) - 10});
        if (next(3) == 0) {
          events.push_back({t + 3, key, event_type::kMute, 0});
          events.push_back({t + 4, key, event_type::kUnmute, 0});
        }
        events.push_back({t + len, key, event_type::kKeyUp, 0});
        events.push_back({t + len, key, event_type::kHoldPitch, 0});
        break;
      case 1:  // toggle: pan and level while latched, the second press fades it out
        events.push_back({t + 2, key, event_type::kPan, 1 + static_cast<std::int32_t>(next(200))});
        events.push_back({t + 3, key, event_type::kLevel, static_cast<std::int32_t>(next(101))});
        events.push_back({t + len, key, event_type::kKeyDown, 0});
        break;
      case 2:  // repeat while held: the release lets the pass finish
        events.push_back({t + len, key, event_type::kKeyUp, 0});
        break;
      default:  // loop toggle: the second press lets the pass finish, or a stop
        // One time in four the key is stopped instead of pressed again.
        events.push_back({t + len, key, next(4) == 0 ? event_type::kStopKey : event_type::kKeyDown, 0});
        break;
    }
    // Leaves six ticks after the phrase ends: a press at 10 with a length of 4 keeps the key busy
    // until 20.
    freeAt[key] = t + len + 6;
    if (next(50) == 0) events.push_back({t + 1, 0, event_type::kMasterVolume, 50 + static_cast<std::int32_t>(next(51))});
  }
  // A phrase adds several events at once and can overshoot the limit. Cutting before the sort
  // takes them from the phrase added last, which may lose its release, and not from whichever
  // events come latest in time.
  events.resize(static_cast<std::size_t>(kMaxPerformanceEvents));
  // Overlapping phrases leave the events out of time order. The sort must be stable so that events
  // of the same tick stay as added, such as a key-up before the end of its hold.
  std::stable_sort(events.begin(), events.end(),
                   [](const PerformanceEvent& a, const PerformanceEvent& b) { return a.time < b.time; });
  return events;
}

inline std::vector<RenderCase> RenderCases(const std::filesystem::path& folder) {
  using E = PerformanceEvent;
  namespace et = event_type;
  std::vector<RenderCase> cases;
  auto add = [&](std::string name, std::vector<E> events, auto edit, std::vector<std::string> extra = {}) {
    RenderCase c{std::move(name), BaseSetup(folder), Performance(), std::move(extra)};
    edit(c.setup);
    Put(c.performance, std::move(events));
    cases.push_back(std::move(c));
  };
  auto none = [](Setup&) {};
  // Keys: 0 gate, 1 toggle, 2 repeat while held, 3 loop toggle (key % 4).
  add("fades", {{0, 0, et::kMasterVolume, 100}, {0, 4, et::kKeyDown, 0}, {1, 8, et::kKeyDown, 0},
                {2, 12, et::kKeyDown, 0}, {20, 8, et::kKeyUp, 0}, {21, 4, et::kKeyUp, 0}, {40, 12, et::kKeyUp, 0}},
      none);
  add("no-quick-fade",
      {{0, 0, et::kMasterVolume, 70}, {0, 4, et::kKeyDown, 0}, {3, 5, et::kKeyDown, 0}, {10, 4, et::kKeyUp, 0},
       {14, 5, et::kKeyDown, 0}, {15, 4, et::kKeyDown, 0}, {16, 4, et::kMute, 0}, {19, 4, et::kUnmute, 0},
       {30, 4, et::kKeyUp, 0}},
      [](Setup& s) { s.quickFade = 0; });
  add("toggles",
      {{0, 0, et::kMasterVolume, 90}, {0, 1, et::kKeyDown, 0}, {0, 5, et::kKeyDown, 0}, {6, 1, et::kKeyUp, 0},
       {9, 1, et::kKeyDown, 0}, {11, 5, et::kMute, 0}, {13, 1, et::kKeyDown, 0}, {20, 5, et::kKeyDown, 0},
       {22, 9, et::kKeyDown, 0}, {30, 9, et::kStopKey, 0}},
      none);
  add("pass-ends",
      {{0, 0, et::kMasterVolume, 100}, {0, 2, et::kKeyDown, 0}, {0, 3, et::kKeyDown, 0}, {1, 6, et::kKeyDown, 0},
       {5, 2, et::kKeyUp, 0}, {7, 3, et::kKeyDown, 0}, {8, 6, et::kKeyUp, 0}, {9, 7, et::kKeyDown, 0},
       {12, 7, et::kKeyDown, 0}, {14, 10, et::kKeyDown, 0}, {14, 11, et::kKeyDown, 0}, {15, 10, et::kKeyUp, 0},
       {18, 11, et::kKeyDown, 0}},
      [](Setup& s) {
        for (int k : {2, 3, 6, 7, 10, 11}) s.keys[k].sampleIndex = 1;  // the short burst
      });
  add("bends",
      {{0, 0, et::kMasterVolume, 100}, {0, 0, et::kKeyDown, 0}, {1, 0, et::kPitchBend, 5}, {2, 0, et::kPitchBend, -40},
       {3, 0, et::kHoldPitch, 1}, {4, 0, et::kPitchBend, 300}, {5, 0, et::kPitchBend, 0}, {6, 0, et::kHoldPitch, 0},
       {7, 4, et::kKeyDown, 0}, {8, 4, et::kPitchBend, 1000}, {9, 4, et::kPitchBend, -1000},
       {10, 4, et::kPan, 1}, {11, 4, et::kPan, 200}, {12, 4, et::kLevel, 30}, {13, 0, et::kKeyUp, 0},
       {20, 4, et::kKeyUp, 0}},
      [](Setup& s) {
        s.keys[4].bendRange = 12;
        s.keys[4].bendShift = 6;
      });
  add("master",
      {{0, 0, et::kMasterVolume, 100}, {0, 1, et::kKeyDown, 0}, {0, 5, et::kKeyDown, 0}, {0, 3, et::kKeyDown, 0},
       {5, 0, et::kMasterVolume, 40}, {8, 0, et::kMasterVolume, 0}, {10, 0, et::kMasterVolume, 75},
       {12, 5, et::kStopKey, 0}, {14, 0, et::kKillAllSounds, 0}, {16, 1, et::kKeyDown, 0}, {17, 0, et::kMasterVolume, 60},
       {30, 1, et::kKeyDown, 0}},
      none);
  add("32767-events", LongPerformance(), none, {"--rate", "22050", "--tail-ms", "300"});
  // The same starts sounding at once: taps, releases, toggles, mutes and a
  // restart in the middle of a fade-out, with quick fade on and off.
  add("at-once",
      {{0, 0, et::kMasterVolume, 100}, {0, 4, et::kKeyDown, 0}, {0, 4, et::kKeyUp, 0}, {1, 8, et::kKeyDown, 0},
       {2, 12, et::kKeyDown, 0}, {3, 1, et::kKeyDown, 0}, {5, 5, et::kKeyDown, 0}, {8, 5, et::kMute, 0},
       {10, 5, et::kUnmute, 0}, {20, 8, et::kKeyUp, 0}, {21, 8, et::kKeyDown, 0}, {22, 1, et::kKeyDown, 0},
       {30, 8, et::kKeyUp, 0}, {35, 5, et::kKeyDown, 0}, {40, 12, et::kKeyUp, 0}},
      none, {"--start-at-once"});
  add("at-once-no-quick-fade",
      {{0, 0, et::kMasterVolume, 70}, {0, 4, et::kKeyDown, 0}, {3, 5, et::kKeyDown, 0}, {10, 4, et::kKeyUp, 0},
       {14, 5, et::kKeyDown, 0}, {15, 4, et::kKeyDown, 0}, {16, 4, et::kMute, 0}, {19, 4, et::kUnmute, 0},
       {30, 4, et::kKeyUp, 0}},
      [](Setup& s) { s.quickFade = 0; }, {"--start-at-once"});
  return cases;
}

// Writes the case's setup file; empty on success, else the notes.
inline std::string WriteRenderCase(RenderCase& c, const std::filesystem::path& path) {
  // Notes go to a string instead of the terminal, so a failed write can return them with the path.
  std::ostringstream sink;
  StreamNotes notes(sink);
  if (!WriteSetupFile(path.string(), c.setup, c.performance, notes)) return "cannot write " + path.string() + sink.str();
  return {};
}

// FNV-1a, 64 bits.
inline std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) {
    // The byte is mixed in before the multiplication; the other order is plain FNV-1 and gives
    // different sums. The product wraps at 64 bits, and empty input returns the starting value.
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace tessarine::test
