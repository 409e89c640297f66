// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandModes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>

#include "cli/ProgramRunner.h"
#include "cli/SetupJson.h"
#include "platform/Notes.h"
#include "platform/ReplacementFile.h"
#include "recorder/Performance.h"
#include "setup/FileAssociation.h"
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

// Reads a whole regular file; a FIFO or device is refused without blocking.
// On failure, why holds the reason in the system's words.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) why = std::strerror(errno);
  if (ok && S_ISDIR(st.st_mode)) {
    why = std::strerror(EISDIR);
    ok = false;
  } else if (ok && !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    ok = false;
  } else if (ok && static_cast<std::uint64_t>(st.st_size) > kMaxSetupFileBytes) {
    why = "not a setup file (too large)";
    ok = false;
  }
  if (ok) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::strerror(errno);
        ok = false;
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  return ok;
}

// Why path cannot be saved, for the message when the save fails: the writer
// answers only yes or no. Empty when nothing here explains it.
// The atomic writer's reason in the words the command line uses.
std::string WriteErrorText(int error) {
  if (error == 0) return "";
  if (error == EINVAL) return "not a regular file";  // a FIFO or a device: refused before it is opened
  return std::strerror(error);
}

// Notes the reader would show in the window; the command line words its own.
class SilentNotes : public Notes {
 public:
  void ShowNote(const std::string&) override {}
};

int Dump(const ModeContext& c) {
  Setup setup;
  Performance performance;
  if (!ReadSetupForCommandLine(c.operands[0], setup, performance, c.err)) return kExitFailure;
  c.out << SetupToJson(setup, performance);
  return 0;
}

// Keeps the notes a write shows, for the command line to word its own.
class KeptNotes : public Notes {
 public:
  void ShowNote(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

int Convert(const ModeContext& c) {
  const std::string& in = c.operands[0];
  const std::string& out = c.operands[1];
  // Refused before anything is read or written.
  if (SameFile(in, out)) {
    c.err << "tessarine: " << out << ": is the same file as the input " << in << "; nothing was written\n";
    return kExitUsage;
  }
  Setup setup;
  Performance performance;
  if (!ReadSetupForCommandLine(in, setup, performance, c.err)) return kExitFailure;
  KeptNotes notes;
  int error = 0;
  if (WriteSetupFile(out, setup, performance, notes, kErrorWritingFileNote, &error)) return 0;
  for (const std::string& text : notes.texts) {
    if (text != kErrorWritingFileNote) {
      c.err << text << '\n';
      continue;
    }
    const std::string reason = WriteErrorText(error);
    c.err << kErrorWritingFileNote << " Could not save " << out << (reason.empty() ? "." : ": " + reason + ".")
          << '\n';
  }
  return kExitFailure;
}

int Help(const ModeContext& c) {
  c.out << CommandLineHelp();
  return 0;
}

// The user's own association for this program, wherever it runs from (the
// window writes one only for a program that has none otherwise).
int Register(const ModeContext& c) {
  const AssociationPaths paths = FileAssociation::CurrentPaths();
  ProgramRunner runner;
  if (paths.dataHome.empty()) {
    c.err << "tessarine: --register: no home folder (set HOME or XDG_DATA_HOME)\n";
    return kExitFailure;
  }
  if (!FileAssociation::WriteUserEntry(paths.programPath, paths.dataHome, runner)) {
    c.err << "tessarine: --register: could not write the desktop entry in " << paths.dataHome << "\n";
    return kExitFailure;
  }
  c.out << "Setup files now open with " << paths.programPath << " (" << paths.dataHome << "/applications/"
        << FileAssociation::kDesktopFileName << ").\n";
  return 0;
}

int Unregister(const ModeContext& c) {
  const AssociationPaths paths = FileAssociation::CurrentPaths();
  ProgramRunner runner;
  if (!FileAssociation::RemoveUserEntry(paths.dataHome, runner)) {
    c.err << "tessarine: --unregister: could not remove the desktop entry in " << paths.dataHome << "\n";
    return kExitFailure;
  }
  return 0;
}

int Version(const ModeContext& c) {
  c.out << "tessarine " TESSARINE_VERSION "\n";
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
    {"--register", "", 0, "", "open setup files with this program, for this user", Register},
    {"--unregister", "", 0, "", "remove this user's association of setup files", Unregister},
    {"--version", "", 0, "", "print the program's version", Version},
    {"--help", "-h", 0, "", "show this help", Help},
};

const Mode* FindMode(std::string_view arg) {
  for (const auto& mode : kModes)
    if (arg == mode.name || (!mode.alias.empty() && arg == mode.alias)) return &mode;
  return nullptr;
}

}  // namespace

// Reads path into a new Setup as the Open command does, including the folder
// title it derives afterwards. There is nobody to ask whether a file of a
// newer version should be forced open, and a file that is no setup at all
// (the format has no magic number) usually begins with such a "version", so
// both are refused with the path and the reason, as is what is surely no
// setup (a RIFF file, or one too short for any version).
bool ReadSetupForCommandLine(const std::string& path, Setup& setup, Performance& performance, std::ostream& err) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(path, bytes, why)) {
    err << "tessarine: " << path << ": " << why << "\n";
    return false;
  }
  switch (KindOfSetupFile(std::span<const std::uint8_t>(bytes))) {
    case SetupFileKind::NotASetup:
      err << "tessarine: " << path << ": not a setup file ";
      if (bytes.size() < kMinSetupFileBytes)
        err << "(" << bytes.size() << " bytes; a setup of any version has at least " << kMinSetupFileBytes << ")\n";
      else
        err << "(a RIFF file, such as a WAV sound)\n";
      return false;
    case SetupFileKind::NewerVersion:
      err << "tessarine: " << path << ": not a setup file, or one of a newer version (it begins with "
          << ((bytes[0] << 8) | bytes[1]) << "; this program reads versions up to " << kCurrentSetupVersion << ")\n";
      return false;
    case SetupFileKind::Setup:
      break;
  }
  SilentNotes notes;
  if (!ReadSetupFile(std::span<const std::uint8_t>(bytes), setup, performance, notes)) {
    err << "tessarine: " << path << ": not a setup file, or damaged (it ends early)\n";
    return false;
  }
  setup.soundFolderTitle = FolderTitle(setup.soundFolder);
  return true;
}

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
      "  tessarine --render SETUP.tsn OUT.wav [--sounds DIR] [--rate HZ] [--tail-ms MS] [--start-at-once]\n"
      "      play the setup's recorded performance into a 16-bit stereo WAV file\n"
      "  tessarine --list-audio-devices\n"
      "      list the sound devices\n"
      "  tessarine --list-midi-inputs\n"
      "      list the MIDI sources\n"
      "  tessarine --list-microphone-sources\n"
      "      list the capture sources the virtual microphone can pass through\n"
      "Audio options (anywhere on the command line):\n"
      "  --audio-output=rtaudio|null|wav:PATH   where the sound goes (default rtaudio)\n"
      "  --audio-api=NAME                       jack, pipewire, pulse or alsa (default: the best running)\n"
      "  --audio-device=NAME|NUMBER             the output device\n"
      "  --audio-frames=N                       frames per block asked for (default 256, or the server's\n"
      "                                         own small size; JACK and PipeWire may answer with their\n"
      "                                         own period)\n"
      "MIDI options (anywhere on the command line):\n"
      "  --midi-api=alsa|jack                   the MIDI system (default: follows the sound)\n"
      "  --midi-input=NAME|NUMBER|none          one source only, or no MIDI\n"
      "Microphone options (anywhere on the command line):\n"
      "  --microphone=on|off                    play into the virtual microphone \"Tessarine Microphone\"\n"
      "  --microphone-source=NAME|none          the capture source passed through into it\n"
      "Keys from beside the window (anywhere on the command line, for this run):\n"
      "  --background-keys=CHORD|off            play while another window has the focus, while\n"
      "                                         CHORD is held (ctrl+alt+super, shift+super, ...)\n"
      "  --osc-port=N  --osc-address=ADDR       take OSC messages (on 127.0.0.1 unless ADDR)\n"
      "  --instance=N                           the remote control's name of copy N\n"
      "Playing option (the window and --render):\n"
      "  --start-at-once                        a key sounds at its level at the press, without the\n"
      "                                         fade-in (\"Start Sounds at Once\", for this run)\n"
      "Requests to the running copy (no window; exit 1 when none runs):\n"
      "  tessarine [--instance=N] --press KEY | --release KEY | --tap KEY | --kill-all | --master VOLUME\n"
      "      KEY is its character (q, 1, `) or its number 00..46; VOLUME 0..100\n";
  return text;
}

bool RunCommandMode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    int& exitCode) {
  if (args.empty()) return false;
  const std::string& first = args[0];
  const Mode* mode = FindMode(first);
  if (!mode) {
    // A setup file name goes to the window; any other word with a dash is an
    // option nobody takes (a file named "-x.tsn" is opened as "./-x.tsn").
    if (first.empty() || first[0] != '-') return false;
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
