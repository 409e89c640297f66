// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandModes.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/EngineNotes.h"
#include "engine/SoundEngine.h"
#include "audio/output/OutputBackend.h"
#include "fakes/SpecialFiles.h"
#include "platform/LocalPaths.h"
#include "platform/ReplacementFile.h"
#include "recorder/Performance.h"
#include "setup/FileAssociation.h"
#include "fakes/PlatformFakes.h"
#include "setup/Setup.h"
#include "setup/SetupFile.h"
#include "setup/SetupFileBytes.h"

namespace tessarine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Args = std::vector<std::string>;
using fixtures::BuildSetupFile;
using fixtures::FileContents;

// Runs the command line modes inside the test process and checks the exit code, the two output
// texts and the files left on disk. RunMode hands an argument list to RunCommandMode and gathers
// the results in a ModeRun. Input files are built in memory by BuildSetupFile, written by Spit
// into a TempDir and removed with it when the test ends. The expected codes are 0 for success, 1
// for a file that cannot be read or written and 2 for a wrong command line. The file size test
// forks, so that its limit does not bind the tests that follow.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so the template must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/tess-cli-XXXXXX";
    path = mkdtemp(tmpl);
  }
  // Also runs when a failed ASSERT returns early from a test, so the folder goes with whatever was
  // made in it, FIFOs and links included.
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string File(const std::string& name) const { return path + "/" + name; }

 private:
  std::string path;
};

void Spit(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ModeRun {
  bool handled = false;
  // No mode is expected to give -1, so a value still at -1 shows that RunCommandMode did not set a
  // code.
  int exitCode = -1;
  std::string out, err;
};

ModeRun RunMode(const Args& args) {
  std::ostringstream out, err;
  ModeRun r;
  // The exit code comes back through the last argument, while the return value tells whether the
  // arguments named a command mode at all.
  r.handled = RunCommandMode(args, out, err, r.exitCode);
  r.out = out.str();
  r.err = err.str();
  return r;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character after the last hit, so overlapping hits count too: "aa" is
  // found twice in "aaa".
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(CommandModes, WindowArgumentsAreLeftToTheWindow) {
  // The arguments leave out the program name, so an empty list is a plain start. A leading "./"
  // keeps a file whose name begins with a dash from being read as an option.
  for (const Args& args : {Args{}, Args{"kit.tsn"}, Args{"/home/me/My Kit.tsn"}, Args{"./-odd.tsn"}}) {
    const ModeRun r = RunMode(args);
    EXPECT_FALSE(r.handled) << (args.empty() ? "(none)" : args[0]);
    // Arguments left to the window must not touch the caller's exit code.
    EXPECT_EQ(r.exitCode, -1);
  }
}

TEST(CommandModes, HelpListsEveryModeAndTheWindow) {
  for (const char* flag : {"--help", "-h"}) {
    const ModeRun r = RunMode({flag});
    ASSERT_TRUE(r.handled);
    EXPECT_EQ(r.exitCode, 0);
    for (const char* text : {"tessarine [SETUP.tsn]", "--dump FILE.tsn", "--convert IN.tsn OUT.tsn", "--help", "--render SETUP.tsn OUT.wav",
                             "--list-audio-devices", "--audio-output=", "--start-at-once"})
      EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

// Where the user is told which names --audio-api takes, every sound system
// the automatic choice tries is among them.
TEST(CommandModes, AudioApiNamesGivenToTheUserAreTheProgramsOwn) {
  struct Text {
    const char* what;
    std::string text;
  };
  // The help text is taken from a real run and the note from its constant, so both are checked as
  // the user gets them.
  const Text texts[] = {
      {"--help", RunMode({"--help"}).out},
      {"the note when no sound output opens", engine_note::kNoDevice},
  };
  for (const Text& t : texts) {
    const std::size_t at = t.text.find("--audio-api=");
    ASSERT_NE(at, std::string::npos) << t.what;
    // Cuts out the option's own text, up to the next semicolon or line end, so that a name
    // mentioned elsewhere in the help does not count. If neither follows, the length is larger
    // than what remains and substr stops at the end of the text.
    const std::string line = t.text.substr(at, t.text.find_first_of(";\n", at) - at);
    // The check goes one way: a name the automatic choice tries must be listed, but a listed name
    // that it does not try passes.
    for (std::string_view name : AutomaticChoiceOrder())
      EXPECT_NE(line.find(name), std::string::npos) << t.what << ": " << line << " lacks " << name;
  }
}

TEST(CommandModes, UsageErrorsExitTwo) {
  // Covers too few and too many file names, unknown options, and extra words after modes that take
  // none. A lone "-" is refused as well, not taken as a file name.
  for (const Args& args : {Args{"--dump"}, Args{"--dump", "a", "b"}, Args{"--convert", "a"}, Args{"--frobnicate"},
                           Args{"--help", "x"}, Args{"--version", "x"}, Args{"-platform", "offscreen"}, Args{"-v"},
                           Args{"-"}}) {
    const ModeRun r = RunMode(args);
    ASSERT_TRUE(r.handled) << args[0];
    EXPECT_EQ(r.exitCode, 2) << args[0];
    // The usage text belongs on the error stream here, so that a script reading the output gets
    // nothing from a failed call.
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
  }
}

TEST(CommandModes, DumpPrintsTheCurrentFile) {
  TempDir dir;
  FileContents c;
  // The play mode is stored one lower than the program's own number: 993 here must be dumped as
  // 994.
  c.keys[3] = {61, 993, 12, 5, 55, 150, -50, 1, 4, 24, 9};
  c.masterVolume = 64;
  // Holds a backslash, quotes and a control character, the three kinds that need escaping in JSON.
  // The title is expected to be what follows the last backslash, here "Kit" with its quotes and
  // the control character.
  c.folder = "C:\\Sounds\\\"Kit\"\x01";
  // The second value has all 32 bits set and must come out signed, as -1. The colour 0x00FFFFFF
  // below stays positive, as 16777215.
  c.events = {{0, 0, 8, 64}, {7, 26, 1, 0xFFFFFFFF}};
  c.colors = {255, 0x00FFFFFF, 0, 1, 2};
  c.quickFade = 0;
  Spit(dir.File("a.tsn"), BuildSetupFile(c));
  const ModeRun r = RunMode({"--dump", dir.File("a.tsn")});
  ASSERT_TRUE(r.handled);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.err.empty());
  const std::string& j = r.out;
  for (const char* text : {
           "\"version\": 8903,",
           "\"masterVolume\": 64,",
           "\"quickFade\": 0,",
           R"("soundFolder": "C:\\Sounds\\\"Kit\"\u0001",)",
           R"("soundFolderTitle": "\"Kit\"\u0001",)",
           "\"colors\": [255, 16777215, 0, 1, 2],",
           "{\"note\": 61, \"fineTune\": -50, \"volume\": 55, \"playMode\": 994, \"sampleIndex\": 12, \"pan\": 150, "
           "\"muted\": 0, \"bendRange\": 24, \"bendShift\": 4, \"spare\": 9, \"reserved\": -1}",
           "{\"time\": 0, \"key\": 0, \"type\": 8, \"value\": 64}",
           "{\"time\": 7, \"key\": 26, \"type\": 1, \"value\": -1}",
       })
    EXPECT_NE(j.find(text), std::string::npos) << text << "\nin\n" << j;
  // The dump lists all 47 keys, not just the one set above; the events number exactly the two
  // given.
  EXPECT_EQ(Occurrences(j, "{\"note\""), 47u);
  EXPECT_EQ(Occurrences(j, "{\"time\""), 2u);
  EXPECT_EQ(j.front(), '{');
  EXPECT_EQ(j.substr(j.size() - 2), "}\n");
}

// What a version 6000 file does not supply is filled from a new setup. Colours are then null,
// while a missing performance is an empty list.
TEST(CommandModes, DumpOfAnOldFileShowsTheNewSetupsValues) {
  TempDir dir;
  FileContents c;
  c.version = 6000;
  Spit(dir.File("old.tsn"), BuildSetupFile(c));
  const ModeRun r = RunMode({"--dump", dir.File("old.tsn")});
  ASSERT_EQ(r.exitCode, 0);
  for (const char* text : {"\"version\": 6000,", "\"masterVolume\": 80,", "\"quickFade\": 1,",
                           "\"soundFolder\": \"none\",", "\"soundFolderTitle\": \"none\",", "\"colors\": null,",
                           "\"events\": []", "\"bendShift\": 10,"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST(CommandModes, VersionPrintsTheBuildsVersion) {
  const ModeRun r = RunMode({"--version"});
  ASSERT_TRUE(r.handled);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "tessarine " TESSARINE_VERSION "\n");
  EXPECT_TRUE(r.err.empty());
}

TEST(CommandModes, RegisterWritesTheUsersEntryAndUnregisterRemovesIt) {
  TempDir dir;
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned. From then on that
  // pointer serves only to tell an unset variable from an empty one.
  const std::string keep = saved ? saved : "";
  // Points the user's data folder into the temporary one, so the test neither changes nor depends
  // on the real desktop entries.
  setenv("XDG_DATA_HOME", dir.File("share").c_str(), 1);
  const std::string entry = dir.File("share/applications/") + std::string(FileAssociation::kDesktopFileName);
  const ModeRun registered = RunMode({"--register"});
  EXPECT_EQ(registered.exitCode, 0) << registered.err;
  std::string program;
  ASSERT_TRUE(LocalPaths::RunningProgramPath(program));
  // The entry must start the very program that is running, which in this test is the test binary.
  EXPECT_EQ(FileAssociation::ExecProgram(entry), program);
  EXPECT_TRUE(std::filesystem::exists(dir.File("share/mime/packages/tessarine.xml")));
  const ModeRun removed = RunMode({"--unregister"});
  EXPECT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(std::filesystem::exists(dir.File("share/mime/packages/tessarine.xml")));
  if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

// Without a window there is nobody to ask whether to force a file open, so
// every file the reader would not take as it stands is refused with its path
// and the reason, and nothing is written.
TEST(CommandModes, FilesThatAreNoUsableSetupExitOneNamingPathAndReason) {
  TempDir dir;
  Bytes damaged = BuildSetupFile(FileContents{});
  // 900 bytes is above the 566 byte minimum, so the file passes the size check and must be refused
  // for ending early.
  damaged.resize(900);
  Spit(dir.File("damaged.tsn"), damaged);
  FileContents newer;
  newer.version = 65535;
  Spit(dir.File("new.tsn"), BuildSetupFile(newer));
  Bytes wav = {'R', 'I', 'F', 'F', 0x24, 0x08, 0, 0, 'W', 'A', 'V', 'E'};
  // Padded well past the minimum size, so that the RIFF header and not the length decides the
  // message.
  wav.resize(3000, 0);
  Spit(dir.File("kick.wav"), wav);
  // Too short for even the oldest layout, though it begins with a version this program reads.
  Bytes stub = BuildSetupFile(FileContents{});
  // One byte under the minimum, 565 against 566, to pin the exact edge.
  stub.resize(kMinSetupFileBytes - 1);
  Spit(dir.File("stub.tsn"), stub);
  Spit(dir.File("empty.tsn"), {});
  std::filesystem::create_directory(dir.File("folder.tsn"));
  ASSERT_EQ(mkfifo(dir.File("pipe.tsn").c_str(), 0600), 0);
  const struct {
    std::string path, reason;
  } cases[] = {
      {dir.File("missing.tsn"), "No such file or directory"},
      {dir.File("folder.tsn"), "Is a directory"},
      {dir.File("pipe.tsn"), "not a regular file"},
      {dir.File("damaged.tsn"), "not a setup file, or damaged (it ends early)"},
      {dir.File("kick.wav"), "not a setup file (a RIFF file, such as a WAV sound)"},
      {dir.File("stub.tsn"), "not a setup file (565 bytes; a setup of any version has at least 566)"},
      {dir.File("empty.tsn"), "not a setup file (0 bytes; a setup of any version has at least 566)"},
      {dir.File("new.tsn"), "not a setup file, or one of a newer version (it begins with 65535;"},
  };
  for (const auto& c : cases) {
    for (const Args& args : {Args{"--dump", c.path}, Args{"--convert", c.path, dir.File("out.tsn")}}) {
      // A FIFO is refused, not waited on for a writer.
      ModeRun r;
      // The watch is on the FIFO for each case, though only the pipe.tsn case names it as input.
      EXPECT_TRUE(fakes::ReturnsWithoutAWriter(dir.File("pipe.tsn"), [&] { r = RunMode(args); }));
      EXPECT_EQ(r.exitCode, 1) << args[0] << " " << c.path;
      // rfind with position 0 matches at the start only, so this tests a prefix. The reason for
      // new.tsn can therefore stop at the semicolon and leave the rest of the message open.
      EXPECT_EQ(r.err.rfind("tessarine: " + c.path + ": " + c.reason, 0), 0u) << r.err;
      EXPECT_EQ(Occurrences(r.err, "\n"), 1u) << r.err;
      EXPECT_TRUE(r.out.empty());
      // Checked after both modes; a refused conversion must not leave even an empty output file.
      EXPECT_FALSE(std::filesystem::exists(dir.File("out.tsn")));
    }
  }
}

TEST(CommandModes, ConvertUpgradesAnOldFile) {
  TempDir dir;
  FileContents c;
  // A version whose numbers are on another scale: after the upgrade, volume 100 reads as 70,
  // master volume 9 as 90 and play mode 995 as 996.
  c.version = 8490;
  c.keys[0].volume = 100;
  c.keys[0].playMode = 995;
  c.masterVolume = 9;
  // The single byte E4 is "ä" in Windows-1252. In memory the folder is UTF-8, where the same
  // letter takes the two bytes C3 A4.
  c.folder = "C:\\Kl\xE4nge";
  c.events = {{3, 4, 1, 0}};
  Spit(dir.File("old.tsn"), BuildSetupFile(c));
  const ModeRun r = RunMode({"--convert", dir.File("old.tsn"), dir.File("new.tsn")});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  tessarine::Setup s;
  Performance p;
  fakes::RecordingNotes notes;
  // Reads the result back with the program's own reader, so the values below have been through
  // both the writer and the reader.
  ASSERT_TRUE(ReadSetupFile(dir.File("new.tsn"), s, p, notes));
  EXPECT_EQ(s.version, 8903.0f);
  EXPECT_EQ(s.keys[0].volume, 70);
  EXPECT_EQ(s.keys[0].playMode, 996);
  EXPECT_EQ(s.masterVolume, 90);
  EXPECT_EQ(s.soundFolder, "C:\\Kl\xC3\xA4nge");
  ASSERT_EQ(p.count, 1);
  EXPECT_EQ(p.events[0].key, 4);
  // The folder goes back in the nine Windows-1252 bytes it came in, not as
  // ten bytes of UTF-8 that the setup's Windows home would show as "KlÃ¤nge".
  EXPECT_EQ(std::filesystem::file_size(dir.File("new.tsn")), 1063u + 9 + 11);
  std::ifstream saved(dir.File("new.tsn"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  // The literal is split after \x0A because a hex escape takes in all the hex digits that follow,
  // and the "C" would be read as one of them.
  EXPECT_EQ(bytes.substr(944, 10), "\x0A" "C:\\Kl\xE4nge");
}

TEST(CommandModes, ConvertThatCannotWriteExitsOne) {
  TempDir dir;
  Spit(dir.File("in.tsn"), BuildSetupFile(FileContents{}));
  const ModeRun r = RunMode({"--convert", dir.File("in.tsn"), dir.File("no/such/out.tsn")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Error writing file."), std::string::npos);
  EXPECT_NE(r.err.find(dir.File("no/such/out.tsn")), std::string::npos);
}

// The message names the output and why it cannot be written.
TEST(CommandModes, ConvertThatCannotWriteSaysWhy) {
  TempDir dir;
  Spit(dir.File("in.tsn"), BuildSetupFile(FileContents{}));
  std::filesystem::create_directory(dir.File("folder.tsn"));
  ASSERT_EQ(mkfifo(dir.File("pipe.tsn").c_str(), 0666), 0);
  struct Case {
    std::string out;
    const char* reason;
  };
  // One path has no parent folder; the other two already exist but are not regular files, so they
  // must be refused rather than replaced or waited on.
  const Case cases[] = {
      {dir.File("no/such/out.tsn"), "No such file or directory"},
      {dir.File("folder.tsn"), "Is a directory"},
      {dir.File("pipe.tsn"), "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const ModeRun r = RunMode({"--convert", dir.File("in.tsn"), c.out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Could not save " + c.out + ": " + c.reason + "."), std::string::npos) << r.err;
  }
}

// The output of --convert may not be its input by any name: refused before
// anything is written, the file keeping every byte.
TEST(CommandModes, ConvertOntoItsOwnInputIsRefused) {
  TempDir dir;
  FileContents c;
  // An old version on purpose: converting it would change the bytes, so a write onto the input
  // could not pass unnoticed in the comparison below.
  c.version = 8490;
  const Bytes old = BuildSetupFile(c);
  Spit(dir.File("in.tsn"), old);
  ASSERT_EQ(symlink(dir.File("in.tsn").c_str(), dir.File("link.tsn").c_str()), 0);
  // A hard link has no target to resolve, so neither comparing path texts nor following symlinks
  // would show that it is the input.
  ASSERT_EQ(link(dir.File("in.tsn").c_str(), dir.File("hard.tsn").c_str()), 0);
  for (const std::string& out : {dir.File("in.tsn"), dir.File("link.tsn"), dir.File("hard.tsn")}) {
    SCOPED_TRACE(out);
    const ModeRun r = RunMode({"--convert", dir.File("in.tsn"), out});
    // Counts as a wrong command line, hence 2 and not the 1 of a failed write.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(out + ": is the same file as the input"), std::string::npos) << r.err;
    std::ifstream in(dir.File("in.tsn"), std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), old);
  }
}

// Past the file size limit (ulimit -f) the write fails with EFBIG, said as
// the reason with the file's name, instead of the process dying of SIGXFSZ.
TEST(CommandModes, ConvertPastTheFileSizeLimitSaysFileTooLarge) {
  TempDir dir;
  FileContents c;
  // At eleven bytes an event, this adds 1100 to the 1063 of the fixed part, more than twice the
  // limit of 1000 set below.
  c.events.assign(100, {3, 4, 1, 0});  // 2.2 kB
  Spit(dir.File("in.tsn"), BuildSetupFile(c));
  int caught[2];
  ASSERT_EQ(pipe(caught), 0);
  // The input is written before the fork, while no limit applies. The limit is set in the child
  // because an ordinary process cannot raise a lowered hard limit again.
  const pid_t child = fork();
  if (child == 0) {
    close(caught[0]);
    IgnoreFileSizeSignal();  // as the program does at its start
    const struct rlimit limit = {1000, 1000};
    // 99 is none of the modes' codes, so a limit that could not be set is not mistaken for the
    // expected failure.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
    const ModeRun r = RunMode({"--convert", dir.File("in.tsn"), dir.File("out.tsn")});
    (void)!write(caught[1], r.err.data(), r.err.size());
    // _exit skips the destructors and exit handlers, so the child neither deletes the shared
    // temporary folder nor finishes the test run a second time.
    _exit(r.exitCode);
  }
  // The parent must drop its own write end, or the read loop below would never see the end of the
  // pipe.
  close(caught[1]);
  std::string err;
  char buffer[512];
  // Drains the pipe before waiting for the child, so a long message cannot leave the child stuck
  // on a full pipe while the parent waits for it.
  for (ssize_t n; (n = read(caught[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
  close(caught[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by SIGXFSZ fails here, with the signal's number in the message, before its exit
  // code is looked at.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(err.find("Could not save " + dir.File("out.tsn") + ": File too large."), std::string::npos) << err;
  // The failed write must not leave a cut-off file under the output's name.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.tsn")));
}

}  // namespace
}  // namespace tessarine
