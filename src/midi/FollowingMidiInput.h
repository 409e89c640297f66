// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midi/MidiInput.h"
#include "midi/MidiOptions.h"

namespace tessarine {

// The MIDI input that goes where the sound goes. It opens the API the options
// and the sound's output choose and, at each poll, opens another one when the
// sound has since moved to (or first found) a JACK server, or its own JACK
// server went away and may be back. While the sound is away it waits for it,
// so that on a JACK server it joins the sound's client, as at the start. What fails is tried again at the next poll, silently; a move that
// succeeds is told once. GUI thread.
class FollowingMidiInput final : public MidiInput {
 public:
  // Null with the reason in `error`.
  using Opener = std::function<std::unique_ptr<MidiInput>(const std::string& api, std::string* error)>;
  // The API of the sound's output (empty for none) and whether it plays now.
  struct Sound {
    std::string api;
    bool playing = true;
  };
  using SoundApi = std::function<Sound()>;
  using Teller = std::function<void(const std::string& line)>;

  // All three callbacks are needed.
  FollowingMidiInput(MidiOptions options, std::string source, Opener open, SoundApi soundApi, Teller tell);

  // Opens the first input; false (the reason in `error`) when none opened,
  // which later polls may still mend.
  bool Open(std::string* error);

  void Drain(MidiChunkSink& sink) override;
  void Poll() override;
  std::vector<std::string> Sources() override;
  void SelectSource(const std::string& source) override;
  std::string ApiName() const override;  // without an input, the one last asked for
  bool Lost() const override { return !current_ || current_->Lost(); }

 private:
  std::string Wanted(const Sound& sound) const;
  bool Replace(const std::string& api, std::string* error);

  MidiOptions options_;
  std::string source_;
  Opener open_;
  SoundApi soundApi_;
  Teller tell_;
  std::string wanted_;  // the API asked of the last open
  std::unique_ptr<MidiInput> current_;
};

}  // namespace tessarine
