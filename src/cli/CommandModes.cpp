#include "cli/CommandModes.h"

#include <span>
#include <string_view>

#include "cli/SetupJson.h"
#include "cli/StreamNotes.h"
#include "recorder/Performance.h"
#include "setup/FolderText.h"
#include "setup/Setup.h"
#include "setup/SetupFile.h"

namespace tessarine {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

using Args = std::span<const std::string>;

struct ModeContext {
  Args operands;
  std::ostream& out;
  std::ostream& err;
};

// Reads path into a new Setup as the Open command does, including the folder
// title it derives afterwards.
bool ReadIntoNewSetup(const std::string& path, Setup& setup, Performance& performance, Notes& notes) {
  if (!ReadSetupFile(path, setup, performance, notes)) return false;
  setup.soundFolderTitle = FolderTitle(setup.soundFolder);
  return true;
}

int Dump(const ModeContext& c) {
  StreamNotes notes(c.err);
  Setup setup;
  Performance performance;
  if (!ReadIntoNewSetup(c.operands[0], setup, performance, notes)) return kExitFailure;
  c.out << SetupToJson(setup, performance);
  return 0;
}

int Convert(const ModeContext& c) {
  StreamNotes notes(c.err);
  Setup setup;
  Performance performance;
  if (!ReadIntoNewSetup(c.operands[0], setup, performance, notes)) return kExitFailure;
  if (!WriteSetupFile(c.operands[1], setup, performance, notes,
                      std::string(kErrorWritingFileNote) + " Could not save " + c.operands[1] + "."))
    return kExitFailure;
  return 0;
}

int Help(const ModeContext& c) {
  c.out << CommandLineHelp();
  return 0;
}

// The modes that run without a window. Later modes (rendering, audio
// options) are added as rows here.
struct Mode {
  std::string_view name;
  std::string_view alias;
  std::size_t operandCount;
  std::string_view operands;
  std::string_view summary;
  int (*run)(const ModeContext&);
};

constexpr Mode kModes[] = {
    {"--dump", "", 1, "FILE.tsn", "print a setup file as one JSON object", Dump},
    {"--convert", "", 2, "IN.tsn OUT.tsn", "save a setup file of any version as the current version", Convert},
    {"--help", "-h", 0, "", "show this help", Help},
};

const Mode* FindMode(std::string_view arg) {
  for (const auto& mode : kModes)
    if (arg == mode.name || (!mode.alias.empty() && arg == mode.alias)) return &mode;
  return nullptr;
}

}  // namespace

std::string CommandLineHelp() {
  std::string text =
      "Usage:\n"
      "  tessarine [SETUP.tsn]\n"
      "      open the window, reading SETUP.tsn when given\n";
  for (const auto& mode : kModes) {
    text += "  tessarine ";
    text += mode.name;
    if (!mode.operands.empty()) {
      text += ' ';
      text += mode.operands;
    }
    text += "\n      ";
    text += mode.summary;
    text += '\n';
  }
  // Served before the table's modes (they need the engine or the sound system).
  text +=
      "  tessarine --render SETUP.tsn OUT.wav [--sounds DIR] [--rate HZ] [--tail-ms MS]\n"
      "      play the setup's recorded performance into a 16-bit stereo WAV file\n"
      "  tessarine --list-audio-devices\n"
      "      list the sound devices\n"
      "Audio options (anywhere on the command line):\n"
      "  --audio-output=rtaudio|null|wav:PATH   where the sound goes (default rtaudio)\n"
      "  --audio-api=NAME                       jack, pulse or alsa\n"
      "  --audio-device=NAME|NUMBER             the output device\n"
      "  --audio-frames=N                       frames per block (default 256)\n";
  return text;
}

bool RunCommandMode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    int& exitCode) {
  if (args.empty()) return false;
  const std::string& first = args[0];
  const Mode* mode = FindMode(first);
  if (!mode) {
    // A setup file name (or an option of the window toolkit) goes to the window.
    if (first.rfind("--", 0) != 0) return false;
    err << "tessarine: unknown option " << first << "\n" << CommandLineHelp();
    exitCode = kExitUsage;
    return true;
  }
  const Args operands = Args(args).subspan(1);
  if (operands.size() != mode->operandCount) {
    err << "tessarine: " << mode->name << " takes " << mode->operandCount << " argument"
        << (mode->operandCount == 1 ? "" : "s") << "\n"
        << CommandLineHelp();
    exitCode = kExitUsage;
    return true;
  }
  exitCode = mode->run(ModeContext{operands, out, err});
  return true;
}

}  // namespace tessarine
