// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/output/AudioOptions.h"
#include "audio/output/SoundOutput.h"

namespace tessarine {

// One device a back end can play to, as --list-audio-devices shows it.
struct OutputDeviceInfo {
  std::string id;  // what --audio-device takes
  std::string name;
  bool isDefault = false;
};

// One way of making sound: a sound server or card (JACK, PulseAudio, ALSA...)
// or one of the program's own outputs (null, WAV file, offline). Adding a
// back end is one entry in the table; nothing else decides by its type.
struct OutputBackend {
  std::string name;                  // as --audio-api (servers) or --audio-output names it
  std::vector<std::string> aliases;  // other names that choose it
  std::string displayName;           // for lists and messages
  bool server = false;               // a sound server or card: the automatic choice may pick it
  // Opens an output as `options` say, not yet started; null with the reason
  // in `error`. Must not throw.  // GUI thread or the output watch
  std::function<std::unique_ptr<SoundOutput>(const AudioOptions& options, std::string* error)> open;
  // The devices it can play to; false with the reason when it cannot be
  // reached. Empty for back ends without devices.  // GUI thread
  std::function<bool(std::vector<OutputDeviceInfo>* devices, std::string* error)> listDevices;

  bool Answers(std::string_view wanted) const;
};

// The back ends a program has, in the order they were added.
class OutputBackends {
 public:
  void Add(OutputBackend backend);
  // By name or alias; null when there is none.
  const OutputBackend* Find(std::string_view name) const;
  const std::vector<OutputBackend>& All() const { return entries; }
  // False, with the names there are in `error`, when the options name a
  // sound system or an output this table does not hold.
  bool Knows(const AudioOptions& options, std::string* error) const;

  // Opens the back end `options` name, or, when they name none, the first
  // sound server in AutomaticChoiceOrder that opens. Null with what was tried
  // and why in `error`; `chosen` (may be null) gets the back end that opened.
  std::unique_ptr<SoundOutput> Open(const AudioOptions& options, std::string* error,
                                    const OutputBackend** chosen = nullptr) const;

 private:
  std::vector<OutputBackend> entries;
};

// The sound servers tried, best first, when no --audio-api is given. A
// running JACK server (PipeWire's included) plays with the least delay;
// PipeWire played natively comes next (through its Pulse service a key
// sounds about twice as late); then the desktop's Pulse service, asked for
// a small latency; ALSA straight to the card is the last resort. Names the
// table does not hold are passed over.
std::vector<std::string_view> AutomaticChoiceOrder();

// The program's own outputs: null, WAV file, offline.
OutputBackends BuiltinBackends();

// A device as --list-audio-devices writes it: "ID: NAME", " (default)" after the default.
std::string DeviceLine(const OutputDeviceInfo& device);

// Writes every back end with devices and its output devices to `out`, for
// --list-audio-devices. False when none has any device.  // GUI thread
bool ListAudioDevices(const OutputBackends& backends, std::FILE* out);

}  // namespace tessarine
