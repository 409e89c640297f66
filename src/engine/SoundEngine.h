// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer/SoundDevice.h"
#include "recorder/ReplayTarget.h"
#include "setup/Setup.h"

namespace tessarine {

class EnginePanel;
class EventRecorder;
class SoundListPort;

inline constexpr int kNoteCount = 128;
inline constexpr int kCentreNote = 60;
inline constexpr double kCentreRate = 44100.0;
inline constexpr double kSemitoneUp = 1.0594630943592953;
inline constexpr double kSemitoneDown = 0.9438743126816934;
// A fade step is taken on one tick in this many.
inline constexpr int kFadeClockPeriod = 11;
inline constexpr int kFadeStep = 20;

// Static sample buffers: polled rate, pan and volume, kept when another
// application has the focus.
inline constexpr std::uint32_t kSampleBufferFlags = mixer::kCapsStatic | mixer::kCapsCtrlFrequency |
                                                    mixer::kCapsCtrlPan | mixer::kCapsCtrlVolume |
                                                    mixer::kCapsGlobalFocus;

// What the engine is wired to. The device may be null (no audio: every key
// stays silent); the recorder may be null (nothing is recorded).
struct SoundEngineWiring {
  Setup* setup = nullptr;
  EnginePanel* panel = nullptr;
  SoundListPort* soundList = nullptr;
  SoundDevice* device = nullptr;
  EventRecorder* recorder = nullptr;
};

// The modifier keys held with a press or a release, as the player means
// them: Alt mutes the key while it is held, Ctrl keeps a release out of the
// recording (the release of a shortcut's key), so Ctrl+Alt leaves a key
// muted. A press or release of no player's hand (replayed by a render, from
// beside the window, let go by the window) comes with none.
struct HeldModifiers {
  bool alt = false;
  bool ctrl = false;
};

// What loading the sample bank came to, for the caller to tell the user.
struct SampleBankReport {
  struct Refused {
    std::string path;
    MixerResult result;  // the device's answer
  };
  // Sounds the device would not make a buffer for, in the list's order. A
  // bank past its memory ceiling fails sound after sound: those are not
  // listed, someFailed tells them with the rest.
  std::vector<Refused> refused;
  bool someFailed = false;       // an entry of the list has no buffer
  bool duplicateFailed = false;  // a key of a loaded sound got no voice
};

// The sample bank and the 47 voices: what a key does. Every operation runs on
// the GUI thread; the device's buffers never block it. Keys outside 0..46
// (a replayed event from a damaged file) are ignored.
class SoundEngine : public ReplayTarget {
 public:
  SoundEngine();
  ~SoundEngine() override;
  SoundEngine(const SoundEngine&) = delete;
  SoundEngine& operator=(const SoundEngine&) = delete;

  // Once, before any other call.  // GUI thread
  void Init(const SoundEngineWiring& wiring);

  // Sample bank.  // GUI thread
  SampleBankReport LoadSampleBank();
  void ReleaseSampleBank();
  void AssignSample(int index);
  bool IsSounding(int key);
  void UpdateKeyIndicator(int key);

  // Triggering and play modes.  // GUI thread
  void KeyDown(int key, HeldModifiers held);
  void KeyUp(int key, HeldModifiers held);
  // Replayed: with no modifiers.
  void KeyDown(int key) override { KeyDown(key, HeldModifiers{}); }
  void KeyUp(int key) override { KeyUp(key, HeldModifiers{}); }
  void Mute(int key) override;
  void Unmute(int key) override;
  void ClearMute(int key);
  void StopKey(int key) override;
  void KillAllSounds() override;

  // Parameters.  // GUI thread
  double BaseRate(int key) const;
  int LevelToVolume(int level) const;
  static int PanToDevicePan(int pan);
  void SetKeyLevel(int key, int level);
  // A performance recorded while keys faded in holds the fade's steps as
  // levels; a key started at once is at its level already, so the steps
  // below it that come in the fade-in's time after its start are not
  // replayed into it (it would dip). Any other level is set.
  void ReplayKeyLevel(int key, int level) override;
  void ApplyKeyVolume(int key);
  void SetKeyPan(int key, int pan) override;
  void ApplyKeyPan(int key);
  void SetMasterVolume(int value) override;
  void PitchBend(int key, std::int32_t value) override;
  void HoldPitch(int key, bool hold) override;
  void StartFadeOut(int key);
  void StartFadeIn(int key);
  // "Start Sounds at Once": a start (of any source) sounds at the key's level
  // at once instead of fading in; releases, stops, mutes and unmutes fade as
  // ever. Off unless set.  // GUI thread
  void SetStartAtOnce(bool on) { startAtOnce = on; }
  bool StartsAtOnce() const { return startAtOnce; }
  // Every timer tick: fade steps on one tick in eleven, ended voices.  // GUI thread
  void Tick();
  // Ticks from the last one to the next at which Tick does more than move
  // the fade clock, if no voice stops meanwhile except by Tick; -1: none.
  int TicksUntilDue() const;
  // What `count` ticks with nothing due do: move the fade clock.
  void CountTicks(std::int64_t count);

  // Read access for the window and tests.
  int SampleCount() const { return sampleCount; }
  bool HasSample(int index) const;
  bool HasVoice(int key) const;
  // The key's voice, null while it has none; key in 0..kKeyCount-1.
  SoundBuffer* Voice(int key) { return voices[key].get(); }
  bool IsFlaggedSounding(int key) const;
  bool AnyFlaggedSounding() const;
  int FadeClock() const { return fadeClock; }
  double RateOfNote(int note) const { return rateTable[ClampNote(note)]; }

 private:
  bool ValidKey(int key) const { return setup != nullptr && key >= 0 && key < kKeyCount; }
  static int ClampNote(int note);
  KeySlot& Slot(int key) { return setup->keys[key]; }
  void Record(int key, std::uint8_t type, std::int32_t value);
  void StartVoice(int key);
  void FadeOutStep(int key);
  void FadeInStep(int key);
  void ReleaseVoice(int key);
  bool LoadSample(const std::string& path, std::unique_ptr<SoundBuffer>& buffer, SampleBankReport* report);
  void BuildRateTable();

  Setup* setup = nullptr;
  EnginePanel* panel = nullptr;
  SoundListPort* soundList = nullptr;
  SoundDevice* device = nullptr;
  EventRecorder* recorder = nullptr;

  int sampleCount = 0;
  std::vector<std::unique_ptr<SoundBuffer>> sampleBuffers;
  // The voices, one per key; a key's slot says by voiceReady whether it has one.
  std::array<std::unique_ptr<SoundBuffer>, kKeyCount> voices{};
  std::array<double, kNoteCount> rateTable{};
  std::array<std::uint8_t, kKeyCount> sounding{};
  // Set while a key's fade-out was started before its fade-in took a step.
  std::array<std::uint8_t, kKeyCount> fadeOutFromSilence{};
  int fadeClock = 0;
  bool startAtOnce = false;
  // Ticks seen, run or counted, and the tick at which each key last started
  // at once (-1: it faded in).
  std::int64_t ticksSeen = 0;
  std::array<std::int64_t, kKeyCount> startedAtOnceAt{};
};

}  // namespace tessarine
