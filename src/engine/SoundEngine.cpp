// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SoundEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "engine/EnginePanel.h"
#include "engine/SoundListPort.h"
#include "audio/wav/WavReader.h"
#include "recorder/EventRecorder.h"
#include "recorder/PerformanceEvent.h"

namespace tessarine {

namespace {

constexpr int kMinRate = static_cast<int>(mixer::kMinFrequency);
constexpr int kMaxRate = static_cast<int>(mixer::kMaxFrequency);
constexpr double kFineUpPerCent = 0.00059465;
constexpr double kFineDownPerCent = 0.00056125;
// The bend value is shifted as a 32-bit number; larger shifts mean nothing.
constexpr int kMaxBendShift = 31;

// Truncation toward zero that stays defined for any double.
int TruncToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (x <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<int>(x);
}

std::int64_t ClampRate(std::int64_t rate) { return std::clamp<std::int64_t>(rate, kMinRate, kMaxRate); }

// An open WAV file, closed on every way out.
struct OpenedWave {
  OpenedWave() = default;
  ~OpenedWave() { CloseWave(&file, &format); }
  OpenedWave(const OpenedWave&) = delete;
  OpenedWave& operator=(const OpenedWave&) = delete;
  std::unique_ptr<WaveFile> file;
  std::unique_ptr<WaveFormat> format;
};

bool IsLatched(std::int16_t mode) {
  return mode == play_mode::kToggleLatched || mode == play_mode::kLoopToggleLatched;
}

void Unlatch(KeySlot& slot) {
  if (slot.playMode == play_mode::kLoopToggleLatched) slot.playMode = play_mode::kLoopToggle;
  if (slot.playMode == play_mode::kToggleLatched) slot.playMode = play_mode::kToggle;
}

}  // namespace

SoundEngine::SoundEngine() {
  BuildRateTable();
  startedAtOnceAt.fill(-1);
}

SoundEngine::~SoundEngine() {
  for (int k = 0; k < kKeyCount; ++k) voices[k].reset();
  sampleBuffers.clear();
}

void SoundEngine::Init(const SoundEngineWiring& wiring) {
  setup = wiring.setup;
  panel = wiring.panel;
  soundList = wiring.soundList;
  device = wiring.device;
  recorder = wiring.recorder;
  BuildRateTable();
  sounding.fill(0);
}

void SoundEngine::BuildRateTable() {
  // Successive products, not powers: the rounding of each product is part of
  // the instrument's tuning (note 48 plays at 22049 Hz).
  rateTable[kCentreNote] = kCentreRate;
  for (int n = kCentreNote + 1; n < kNoteCount; ++n) rateTable[n] = rateTable[n - 1] * kSemitoneUp;
  for (int n = kCentreNote - 1; n >= 0; --n) rateTable[n] = rateTable[n + 1] * kSemitoneDown;
}

int SoundEngine::ClampNote(int note) { return std::clamp(note, 0, kNoteCount - 1); }

bool SoundEngine::HasSample(int index) const {
  return index >= 0 && index < static_cast<int>(sampleBuffers.size()) && sampleBuffers[index] != nullptr;
}

bool SoundEngine::HasVoice(int key) const { return key >= 0 && key < kKeyCount && voices[key] != nullptr; }

bool SoundEngine::IsFlaggedSounding(int key) const {
  return key >= 0 && key < kKeyCount && sounding[key] != 0;
}

bool SoundEngine::AnyFlaggedSounding() const {
  return std::any_of(sounding.begin(), sounding.end(), [](std::uint8_t s) { return s != 0; });
}

void SoundEngine::Record(int key, std::uint8_t type, std::int32_t value) {
  if (recorder != nullptr && recorder->IsRecording())
    recorder->Record(static_cast<std::int16_t>(key), type, value);
}

// ---- sample bank ---------------------------------------------------------

void SoundEngine::ReleaseVoice(int key) {
  KeySlot& slot = Slot(key);
  slot.voiceReady = 0;
  voices[key].reset();
  // A flagged key always has a voice; the tick relies on it.
  sounding[key] = 0;
}

bool SoundEngine::LoadSample(const std::string& path, std::unique_ptr<SoundBuffer>& buffer, SampleBankReport* report) {
  OpenedWave wave;
  ChunkInfo riff;
  ChunkInfo data;
  if (OpenWave(path, &wave.file, &wave.format, &riff) != wav::kOk ||
      FindData(*wave.file, &data, riff) != wav::kOk)
    return false;
  if (buffer != nullptr) {
    buffer->Stop();
    buffer.reset();
  }
  // Without a device the file is not at fault: the missing device was told
  // once already, so a readable file does not count as a failed sound.
  if (device == nullptr) return true;
  BufferDesc desc;
  desc.flags = kSampleBufferFlags;
  desc.bufferBytes = data.size + 1;
  desc.format = wave.format.get();
  std::unique_ptr<SoundBuffer> created;
  const MixerResult r = device->CreateSoundBuffer(desc, &created);
  if (r != mixer::kOk || created == nullptr) {
    // A bank past its memory ceiling fails sound after sound: those are
    // counted for the one note after the loop instead of a note each.
    if (r != mixer::kOutOfMemory) report->refused.push_back({path, r});
    return false;
  }
  buffer = std::move(created);
  void* memory = nullptr;
  std::uint32_t room = 0;
  if (buffer->BeginFill(&memory, &room) != mixer::kOk) return false;
  std::uint32_t read = 0;
  const bool ok = ReadData(*wave.file, room, static_cast<std::uint8_t*>(memory), &data, &read) == wav::kOk;
  // Ended either way: a short read leaves what it got playable.
  buffer->EndFill(memory, room);
  return ok;
}

SampleBankReport SoundEngine::LoadSampleBank() {
  SampleBankReport report;
  if (setup == nullptr) return report;
  sampleCount = soundList != nullptr ? std::max(0, soundList->EntryCount()) : 0;
  sampleBuffers.clear();
  sampleBuffers.resize(static_cast<std::size_t>(sampleCount));
  for (int i = 0; i < sampleCount; ++i) {
    // Memory that runs out on the way is what the bank's ceiling would have
    // refused: the sound fails and the others are still tried.
    try {
      const std::string path = setup->soundFolder + "/" + soundList->EntryText(i);
      if (!LoadSample(path, sampleBuffers[i], &report)) report.someFailed = true;
    } catch (const std::bad_alloc&) {
      sampleBuffers[i].reset();
      report.someFailed = true;
    }
  }

  for (int k = 0; k < kKeyCount; ++k) {
    KeySlot& slot = Slot(k);
    if (!HasSample(slot.sampleIndex)) continue;
    ReleaseVoice(k);
    std::unique_ptr<SoundBuffer> voice;
    if (device->DuplicateSoundBuffer(*sampleBuffers[slot.sampleIndex], &voice) != mixer::kOk || voice == nullptr) {
      report.duplicateFailed = true;
      continue;
    }
    voices[k] = std::move(voice);
    slot.voiceReady = 1;
  }
  return report;
}

void SoundEngine::ReleaseSampleBank() {
  if (setup == nullptr) return;
  // Every voice goes, whatever its key's sampleIndex says now: a key whose
  // index left the old list's range would otherwise keep a sound of the
  // previous folder.
  for (int k = 0; k < kKeyCount; ++k)
    if (voices[k] != nullptr) ReleaseVoice(k);
  for (auto& buffer : sampleBuffers) buffer.reset();
}

void SoundEngine::AssignSample(int index) {
  if (index < 0 || setup == nullptr) return;
  const int k = setup->selectedKey;
  if (!ValidKey(k)) return;
  KeySlot& slot = Slot(k);
  slot.sampleIndex = static_cast<std::int16_t>(index);
  if (index < sampleCount) {
    slot.voiceReady = 0;
    sounding[k] = 0;
    Unlatch(slot);
    UpdateKeyIndicator(k);
    ReleaseVoice(k);
    // An entry that failed to load has no buffer to duplicate: the key stays silent.
    std::unique_ptr<SoundBuffer> voice;
    if (HasSample(index) && device->DuplicateSoundBuffer(*sampleBuffers[index], &voice) == mixer::kOk &&
        voice != nullptr) {
      voices[k] = std::move(voice);
      slot.voiceReady = 1;
    }
  }
  if (panel != nullptr) panel->SetKeyNumber(k, slot.sampleIndex + 1);
}

bool SoundEngine::IsSounding(int key) {
  if (!ValidKey(key)) return false;
  SoundBuffer* voice = Voice(key);
  if (voice == nullptr || Slot(key).voiceReady == 0) return false;
  std::uint32_t status = 0;
  return voice->GetStatus(&status) == mixer::kOk && (status & mixer::kStatusPlaying) != 0;
}

void SoundEngine::UpdateKeyIndicator(int key) {
  if (!ValidKey(key) || panel == nullptr) return;
  const KeySlot& slot = Slot(key);
  const bool latched = IsLatched(slot.playMode);
  const bool muted = slot.muted != 0;
  const bool playing = IsSounding(key);
  int state = key_indicator::kIdle;
  if ((latched && muted) || (playing && muted))
    state = key_indicator::kMuted;
  else if (latched)
    state = key_indicator::kLatched;
  else if (playing)
    state = key_indicator::kSounding;
  panel->SetKeyIndicator(key, state);
}

// ---- triggering ------------------------------------------------------------

void SoundEngine::KeyDown(int key, HeldModifiers held) {
  if (!ValidKey(key) || Voice(key) == nullptr) return;
  if (held.alt) {
    Mute(key);
    return;
  }
  Record(key, event_type::kKeyDown, 0);
  KeySlot& slot = Slot(key);
  switch (slot.playMode) {
    case play_mode::kLoopToggleLatched:
      slot.playMode = play_mode::kLoopToggle;
      if (IsSounding(key)) {
        sounding[key] = 1;
        Voice(key)->Play(0);  // finishes the current pass, then stops
        UpdateKeyIndicator(key);
      }
      break;
    case play_mode::kToggleLatched:
      if (slot.muted != 0) {
        ClearMute(key);
        Voice(key)->Stop();
      } else {
        StartFadeOut(key);
      }
      slot.playMode = play_mode::kToggle;
      UpdateKeyIndicator(key);
      break;
    default:
      StartVoice(key);
      break;
  }
}

void SoundEngine::StartVoice(int key) {
  KeySlot& slot = Slot(key);
  SoundBuffer* voice = Voice(key);
  // A fade left over from a voice that has stopped would rob the new start of
  // its fade-in (the voice would stay silent).
  if (!IsSounding(key)) {
    slot.fadeOutLevel = 0;
    slot.fadeInRemaining = 0;
    fadeOutFromSilence[key] = 0;
  }
  voice->SetCurrentPosition(0);
  const int rate = static_cast<int>(ClampRate(TruncToInt(BaseRate(key))));
  slot.startFrequency = rate;
  slot.heldFrequency = 0;
  voice->SetFrequency(static_cast<std::uint32_t>(rate));
  ApplyKeyPan(key);
  // Started at once, the voice has the key's level from its first frame (the
  // mixer's start ramp takes the click off) and no fade-in steps. That level
  // is part of the start, as the silent one is: it is not recorded, so a
  // performance's starts sound as the preference says when it is played.
  const bool atOnce = startAtOnce && slot.muted == 0;
  const std::uint32_t rampIn = atOnce ? mixer::kPlayRampIn : 0;
  voice->SetVolume(atOnce ? LevelToVolume(slot.volume) : mixer::kVolumeMin);
  // A device that lost the voice's memory gets it back once, and the pass
  // plays without looping; the mixer never loses it (see Restore).
  if (voice->Play(mixer::kPlayLooping | rampIn) == mixer::kBufferLost && voice->Restore() == mixer::kOk)
    voice->Play(rampIn);
  if (slot.muted != 0) {
    SetKeyLevel(key, 0);
  } else if (atOnce) {
    slot.fadeInRemaining = 0;
    fadeOutFromSilence[key] = 0;
  } else {
    StartFadeIn(key);
  }
  startedAtOnceAt[key] = atOnce ? ticksSeen : -1;
  slot.fadeOutLevel = 0;
  sounding[key] = 1;
  if (slot.playMode == play_mode::kLoopToggle) slot.playMode = play_mode::kLoopToggleLatched;
  else if (slot.playMode == play_mode::kToggle) slot.playMode = play_mode::kToggleLatched;
  UpdateKeyIndicator(key);
}

void SoundEngine::KeyUp(int key, HeldModifiers held) {
  if (!ValidKey(key) || Voice(key) == nullptr) return;
  KeySlot& slot = Slot(key);
  if (slot.playMode == play_mode::kToggle) return;
  if (held.alt && !held.ctrl) {
    Unmute(key);
    return;
  }
  if (!held.ctrl) Record(key, event_type::kKeyUp, 0);
  switch (slot.playMode) {
    case play_mode::kRepeatWhileHeld:
      if (IsSounding(key)) {
        sounding[key] = 1;
        Voice(key)->Play(0);
        UpdateKeyIndicator(key);
      }
      break;
    case play_mode::kGate:
      if (slot.muted != 0) {
        ClearMute(key);
        Voice(key)->Stop();
      } else if (IsSounding(key)) {
        StartFadeOut(key);
      } else {
        // A release whose press the engine never saw (a shortcut's key, a
        // press made in another window): there is nothing to fade.
        UpdateKeyIndicator(key);
        break;
      }
      sounding[key] = 1;
      UpdateKeyIndicator(key);
      break;
    default:
      break;
  }
}

void SoundEngine::Mute(int key) {
  if (!ValidKey(key)) return;
  Record(key, event_type::kMute, 0);
  KeySlot& slot = Slot(key);
  if (slot.muted == 0 && IsSounding(key)) StartFadeOut(key);
  slot.muted = 1;
  if (panel != nullptr) panel->RefreshMuteButton(key);
  UpdateKeyIndicator(key);
}

void SoundEngine::Unmute(int key) {
  if (!ValidKey(key)) return;
  Record(key, event_type::kUnmute, 0);
  Slot(key).muted = 0;
  if (IsSounding(key)) StartFadeIn(key);
  UpdateKeyIndicator(key);
  if (panel != nullptr) panel->RefreshMuteButton(key);
}

void SoundEngine::ClearMute(int key) {
  if (!ValidKey(key)) return;
  Slot(key).muted = 0;
  if (panel != nullptr) panel->RefreshMuteButton(key);
}

void SoundEngine::StopKey(int key) {
  if (!ValidKey(key) || Voice(key) == nullptr || sounding[key] == 0) return;
  Unmute(key);
  Voice(key)->Stop();
  Unlatch(Slot(key));
  sounding[key] = 0;
  UpdateKeyIndicator(key);
  Record(key, event_type::kStopKey, 0);
}

void SoundEngine::KillAllSounds() {
  for (int k = 0; k < kKeyCount; ++k) StopKey(k);
}

// ---- parameters ------------------------------------------------------------

double SoundEngine::BaseRate(int key) const {
  if (!ValidKey(key)) return 0;
  const KeySlot& slot = setup->keys[key];
  const double r = rateTable[ClampNote(slot.note)];
  const int f = slot.fineTune;
  if (f > 0) return std::trunc(r * (f * kFineUpPerCent + 1));
  if (f < 0) return std::max(0.0, std::trunc(r * (f * kFineDownPerCent + 1)));
  return r;
}

int SoundEngine::LevelToVolume(int level) const {
  const double master = setup != nullptr ? setup->masterVolume : 0;
  const double v = master * 0.01 * level;
  if (!(v > 0)) return mixer::kVolumeMin;
  const double x = -100 * (100 - 10 * std::sqrt(10 * std::sqrt(v)));
  if (x > 0) return 0;
  if (x < mixer::kVolumeMin) return mixer::kVolumeMin;
  return static_cast<int>(x);
}

int SoundEngine::PanToDevicePan(int pan) {
  const std::int64_t d = std::llabs(static_cast<std::int64_t>(pan) - 100);
  if (100 - d < 0) return mixer::kPanLeft;
  double x = 100 * (100 - 10 * std::sqrt(static_cast<double>(100 - d)));
  if (pan < 100) x = -x;
  return static_cast<int>(std::clamp<double>(x, mixer::kPanLeft, mixer::kPanRight));
}

void SoundEngine::SetKeyLevel(int key, int level) {
  if (!ValidKey(key)) return;
  if (SoundBuffer* voice = Voice(key)) voice->SetVolume(LevelToVolume(level));
  Record(key, event_type::kLevel, level);
}

void SoundEngine::ReplayKeyLevel(int key, int level) {
  if (!ValidKey(key)) return;
  // A whole fade-in: its steps and the clock's phase before the first.
  constexpr std::int64_t kFadeInTicks = (100 / kFadeStep + 1) * kFadeClockPeriod;
  const KeySlot& slot = Slot(key);
  const bool fadingInOnRecord = startedAtOnceAt[key] >= 0 && ticksSeen - startedAtOnceAt[key] <= kFadeInTicks &&
                                IsSounding(key) && slot.muted == 0 && slot.fadeOutLevel == 0;
  if (fadingInOnRecord && level < slot.volume) return;
  startedAtOnceAt[key] = -1;
  SetKeyLevel(key, level);
}

void SoundEngine::ApplyKeyVolume(int key) {
  if (!ValidKey(key)) return;
  SetKeyLevel(key, Slot(key).volume);
}

void SoundEngine::SetKeyPan(int key, int pan) {
  if (!ValidKey(key)) return;
  if (SoundBuffer* voice = Voice(key)) voice->SetPan(PanToDevicePan(pan));
  Record(key, event_type::kPan, pan);
}

void SoundEngine::ApplyKeyPan(int key) {
  if (!ValidKey(key)) return;
  SetKeyPan(key, Slot(key).pan);
}

void SoundEngine::SetMasterVolume(int value) {
  if (setup == nullptr) return;
  setup->masterVolume = static_cast<std::int16_t>(value);
  for (int k = kKeyCount - 1; k >= 0; --k)
    if (IsSounding(k) && Slot(k).muted == 0) ApplyKeyVolume(k);
  Record(0, event_type::kMasterVolume, value);
}

void SoundEngine::PitchBend(int key, std::int32_t value) {
  if (!ValidKey(key) || Voice(key) == nullptr) return;
  const KeySlot& slot = Slot(key);
  const std::int64_t base = slot.heldFrequency != 0 ? slot.heldFrequency : TruncToInt(BaseRate(key));
  // value x 2^bendShift, in 64 bits so that no shift a file can hold overflows.
  const int shift = std::clamp<int>(slot.bendShift, 0, kMaxBendShift);
  std::int64_t rate = ClampRate(base + static_cast<std::int64_t>(value) * (std::int64_t{1} << shift));
  if (slot.bendRange != 0) {
    const double c = std::pow(kSemitoneUp, slot.bendRange);
    if (static_cast<double>(rate) > base * c) rate = TruncToInt(base * c);
    if (static_cast<double>(rate) < base / c) rate = TruncToInt(base / c);
  }
  Voice(key)->SetFrequency(static_cast<std::uint32_t>(std::max<std::int64_t>(rate, 0)));
  Record(key, event_type::kPitchBend, value);
}

void SoundEngine::HoldPitch(int key, bool hold) {
  if (!ValidKey(key) || Voice(key) == nullptr) return;
  KeySlot& slot = Slot(key);
  SoundBuffer* voice = Voice(key);
  if (hold) {
    std::uint32_t hz = 0;
    voice->GetFrequency(&hz);
    slot.heldFrequency = hz;
  } else {
    // Not clamped: the device refuses a base rate above its range and keeps the bent one.
    const std::uint32_t base = slot.heldFrequency != 0
                                   ? slot.heldFrequency
                                   : static_cast<std::uint32_t>(std::max(0, TruncToInt(BaseRate(key))));
    voice->SetFrequency(base);
  }
  Record(key, event_type::kHoldPitch, hold ? 1 : 0);
}

// ---- fades and tick --------------------------------------------------------

void SoundEngine::StartFadeOut(int key) {
  if (!ValidKey(key)) return;
  KeySlot& slot = Slot(key);
  fadeOutFromSilence[key] = 0;
  if (slot.fadeInRemaining != 0) {
    slot.fadeOutLevel = 100 - slot.fadeInRemaining;
    slot.fadeInRemaining = 0;
    // Released before the fade-in's first step: one last step still has to
    // come, or the voice would play on silently with its key shown sounding.
    // The voice is still silent, so a fade-in started before that step
    // begins from nothing again.
    if (slot.fadeOutLevel <= 0) {
      slot.fadeOutLevel = kFadeStep;
      fadeOutFromSilence[key] = 1;
    }
  } else {
    slot.fadeOutLevel = 100;
  }
}

void SoundEngine::StartFadeIn(int key) {
  if (!ValidKey(key)) return;
  KeySlot& slot = Slot(key);
  if (fadeOutFromSilence[key] != 0) {
    fadeOutFromSilence[key] = 0;
    slot.fadeOutLevel = 0;
  }
  if (slot.fadeOutLevel != 0) {
    slot.fadeInRemaining = 100 - slot.fadeOutLevel;
    slot.fadeOutLevel = 0;
  } else {
    slot.fadeInRemaining = 100;
  }
}

void SoundEngine::FadeOutStep(int key) {
  KeySlot& slot = Slot(key);
  fadeOutFromSilence[key] = 0;
  if (setup->quickFade == 0) {
    SetKeyLevel(key, 0);
    if (slot.muted == 0) Voice(key)->Stop();
    slot.fadeOutLevel = 0;
    return;
  }
  slot.fadeOutLevel -= kFadeStep;
  if (slot.fadeOutLevel <= 0) {
    slot.fadeOutLevel = 0;
    SetKeyLevel(key, 0);
  }
  if (slot.fadeOutLevel != 0)
    SetKeyLevel(key, slot.volume + slot.fadeOutLevel - 100);
  else if (slot.muted == 0)
    Voice(key)->Stop();
}

void SoundEngine::FadeInStep(int key) {
  KeySlot& slot = Slot(key);
  if (setup->quickFade == 0) {
    SetKeyLevel(key, slot.volume);
    slot.fadeInRemaining = 0;
    return;
  }
  slot.fadeInRemaining -= kFadeStep;
  if (slot.fadeInRemaining < 1) {
    slot.fadeInRemaining = 0;
    SetKeyLevel(key, slot.volume);
  }
  SetKeyLevel(key, std::max(0, slot.volume - slot.fadeInRemaining));
}

int SoundEngine::TicksUntilDue() const {
  if (setup == nullptr) return -1;
  bool fading = false;
  for (int k = 0; k < kKeyCount; ++k) {
    if (sounding[k] == 0) continue;
    if (voices[k] == nullptr) return 1;  // the next tick clears its flag
    const KeySlot& slot = setup->keys[k];
    fading = fading || slot.fadeOutLevel != 0 || slot.fadeInRemaining != 0;
  }
  if (!fading) return -1;
  const int toStep = kFadeClockPeriod - 1 - fadeClock;
  return toStep > 0 ? toStep : toStep + kFadeClockPeriod;
}

void SoundEngine::CountTicks(std::int64_t count) {
  if (setup == nullptr || count <= 0) return;
  ticksSeen += count;
  fadeClock = static_cast<int>((fadeClock + count % kFadeClockPeriod) % kFadeClockPeriod);
}

void SoundEngine::Tick() {
  if (setup == nullptr) return;
  ++ticksSeen;
  if (++fadeClock > kFadeClockPeriod - 1) fadeClock = 0;
  const bool fadeStep = fadeClock == kFadeClockPeriod - 1;
  for (int k = 0; k < kKeyCount; ++k) {
    if (sounding[k] == 0) continue;
    if (Voice(k) == nullptr) {
      sounding[k] = 0;
      continue;
    }
    const KeySlot& slot = Slot(k);
    if (slot.fadeOutLevel != 0 && fadeStep)
      FadeOutStep(k);
    else if (slot.fadeInRemaining != 0 && fadeStep)
      FadeInStep(k);
    if (!IsSounding(k)) {
      ClearMute(k);
      UpdateKeyIndicator(k);
      sounding[k] = 0;
      SetKeyLevel(k, 0);
      Voice(k)->Play(mixer::kPlayLooping);
      Voice(k)->Stop();
    }
  }
}

}  // namespace tessarine
