// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "audio/output/AudioOptions.h"
#include "audio/output/backends/AllBackends.h"
#include "cli/CommandLine.h"
#include "cli/RenderCommand.h"
#include "midi/MidiOptions.h"
#include "midi/jack/JackMidiInput.h"
#include "midi/rtmidi/RtMidiInput.h"
#include "shell/QtApplication.h"

int main(int argc, char** argv) {
  using namespace tessarine;
  // Audio options may stand anywhere; what remains chooses the mode.
  AudioOptions audio;
  std::vector<char*> rest;
  std::string error;
  if (!ParseAudioArguments(argc, argv, &audio, &rest, &error)) {
    std::fprintf(stderr, "tessarine: %s\n", error.c_str());
    return 2;
  }
  // A sound system or output this build does not have is refused before
  // anything runs. This first use builds the table here, on the GUI thread
  // before any other, as it must (it sets the environment).
  if (!AllBackends().Knows(audio, &error)) {
    std::fprintf(stderr, "tessarine: %s\n", error.c_str());
    return 2;
  }
  if (audio.listDevices) return ListAudioDevices(AllBackends(), stdout) ? 0 : 1;
  // So may the MIDI options.
  MidiOptions midi;
  std::vector<char*> modeArgs;
  for (char* arg : rest) {
    switch (ParseMidiOption(arg, &midi, &error)) {
      case MidiOptionResult::Taken:
        continue;
      case MidiOptionResult::Invalid:
        std::fprintf(stderr, "tessarine: %s\n", error.c_str());
        return 2;
      case MidiOptionResult::NotMidi:
        modeArgs.push_back(arg);
        break;
    }
  }
  rest = std::move(modeArgs);
  if (midi.listInputs) {
    bool any = false;
    if (midi.api != midi_option::kJack) any = ListAlsaMidiSources(stdout) || any;
    if (midi.api != midi_option::kAlsa) any = ListJackMidiSources(stdout) || any;
    return any ? 0 : 1;
  }
  int restCount = static_cast<int>(rest.size());
  if (restCount > 1 && std::string_view(rest[1]) == "--render") return RunRender(restCount, rest.data());
  int exitCode = 0;
  if (RunCommandLineMode(restCount, rest.data(), &exitCode)) return exitCode;
  rest.push_back(nullptr);  // Qt, like main, expects argv[argc] to be null
  return RunGui(restCount, rest.data(), audio, midi);
}
