// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "audio/output/AudioOptions.h"
#include "audio/output/MicrophoneSettings.h"
#include "audio/output/backends/AllBackends.h"
#include "cli/CommandLine.h"
#include "cli/RenderCommand.h"
#include "input/InputSettings.h"
#include "input/RemoteArguments.h"
#include "input/dbus/DbusForward.h"
#include "midi/MidiOptions.h"
#include "midi/jack/JackMidiInput.h"
#include "midi/rtmidi/RtMidiInput.h"
#include "platform/OptionResult.h"
#include "platform/ReplacementFile.h"
#include "shell/QtApplication.h"

int main(int argc, char** argv) {
  using namespace tessarine;
  // A file grown past the user's size limit is a write error told with the
  // file's name, not a silent death.
  IgnoreFileSizeSignal();
  // Requests to the running copy go to it over the session bus: no window,
  // no display, no sound.
  {
    const std::vector<std::string> args(argv + 1, argv + argc);
    RemoteRequest request;
    std::string remoteError;
    switch (ParseRemoteArguments(args, &request, &remoteError)) {
      case OptionResult::Taken:
        return ForwardToRunningCopy(argc, argv, request, stderr);
      case OptionResult::Invalid:
        std::fprintf(stderr, "tessarine: %s\n", remoteError.c_str());
        return 2;
      case OptionResult::NotThis:
        break;
    }
  }
  // The options may stand anywhere; what remains chooses the mode.
  AudioOptions audio;
  InputOptions input;
  MidiOptions midi;
  MicrophoneOptions microphone;
  StartAtOnceOption startAtOnce;
  const OptionParser parsers[] = {
      [&audio](std::string_view arg, std::string* why) { return ParseAudioOption(arg, &audio, why); },
      [&input](std::string_view arg, std::string* why) { return ParseInputOption(arg, &input, why); },
      [&midi](std::string_view arg, std::string* why) { return ParseMidiOption(arg, &midi, why); },
      [&microphone](std::string_view arg, std::string* why) { return ParseMicrophoneOption(arg, &microphone, why); },
      [&startAtOnce](std::string_view arg, std::string*) { return startAtOnce.Parse(arg); },
  };
  std::vector<char*> rest;
  std::string error;
  if (!ParseOptions(argc, argv, parsers, &rest, &error)) {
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
  if (microphone.listSources) return ListMicrophoneSources(stdout, audio.api) ? 0 : 1;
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
  // The WAV output is emptied when the window opens its sound, before the
  // setup named beside it is read.
  if (audio.output == audio_option::kWav) {
    for (int i = 1; i < restCount; ++i) {
      if (!SameFile(audio.wavPath, rest[static_cast<std::size_t>(i)])) continue;
      std::fprintf(stderr, "tessarine: %s: the WAV output is the same file as %s; nothing was written\n",
                   audio.wavPath.c_str(), rest[static_cast<std::size_t>(i)]);
      return 2;
    }
  }
  rest.push_back(nullptr);  // Qt, like main, expects argv[argc] to be null
  return RunGui(restCount, rest.data(), audio, midi, input, microphone, startAtOnce.On());
}
