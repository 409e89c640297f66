#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "audio/output/AudioOptions.h"
#include "audio/output/backends/AllBackends.h"
#include "cli/CommandLine.h"
#include "cli/RenderCommand.h"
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
  if (audio.listDevices) return ListAudioDevices(AllBackends(), stdout) ? 0 : 1;
  int restCount = static_cast<int>(rest.size());
  if (restCount > 1 && std::string_view(rest[1]) == "--render") return RunRender(restCount, rest.data());
  int exitCode = 0;
  if (RunCommandLineMode(restCount, rest.data(), &exitCode)) return exitCode;
  rest.push_back(nullptr);  // Qt, like main, expects argv[argc] to be null
  return RunGui(restCount, rest.data(), audio);
}
