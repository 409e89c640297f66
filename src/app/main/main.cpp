/*
 * Pulls the audio options out of the command line first, wherever they stand, then lets the
 * remaining arguments choose between rendering, a command-line mode and the GUI.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "audio/output/AudioOptions.h"
#include "audio/output/rtaudio/RtAudioOutput.h"
#include "cli/CommandLine.h"
#include "cli/RenderCommand.h"
#include "platform/qt/QtApplication.h"

int main(int argc, char** argv) {
  using namespace tessarine;
  // Audio options may stand anywhere; what remains chooses the mode.
  std::vector<char*> rest{argv[0]};
  AudioOptions audio;
  bool listDevices = false;
  for (int i = 1; i < argc; ++i) {
    std::string error;
    if (std::string_view(argv[i]) == audio_option::kListDevices) {
      listDevices = true;
      continue;
    }
    switch (ParseAudioOption(argv[i], &audio, &error)) {
      case AudioOptionResult::Taken:
        continue;
      case AudioOptionResult::Invalid:
        std::fprintf(stderr, "tessarine: %s\n", error.c_str());
        return 2;
      case AudioOptionResult::NotAudio:
        rest.push_back(argv[i]);
        break;
    }
  }
  // Acted on after the whole loop, so an invalid audio option anywhere on the line still ends with
  // 2 before any listing.
  if (listDevices) return ListAudioDevices(stdout) ? 0 : 1;
  const int restCount = static_cast<int>(rest.size());
  if (restCount > 1 && std::string_view(rest[1]) == "--render") return RunRender(restCount, rest.data());
  int exitCode = 0;
  if (RunCommandLineMode(restCount, rest.data(), &exitCode)) return exitCode;
  // The GUI receives the full argument list, audio options included, not the filtered one.
  return RunGui(argc, argv);
}
