// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "fakes/SpecialFiles.h"
#include "setup/FolderText.h"
#include "setup/SetupFileBytes.h"

#include "fakes/WindowRig.h"
#include "document/SetupCommands.h"
#include "panel/CommandBar.h"
#include "recorder/Performance.h"
#include "setup/SetupFile.h"

namespace tessarine::window_test {
namespace {

using namespace fakes;

using namespace command_id;
namespace fs = std::filesystem;
using fixtures::BuildSetupFile;
using fixtures::FileContents;

// Starts the window on construction, so a test can use it at once. commands() goes through main on
// each call instead of keeping a reference, so it still follows main after a test calls Start()
// again.
struct CommandRig : WindowRig {
  CommandRig() { Start(); }
  SetupCommands& commands() { return main->GetCommands(); }

  // A setup file whose key 5 has the given volume, using folder.
  std::string WriteSetup(const std::string& relative, const std::string& folder, int volume = 70) {
    tessarine::Setup s;
    Performance p;
    fakes::RecordingNotes n;
    // The folder is stored as given and need not exist. Tests pass paths such as "/gone/Kit" to
    // get a setup whose sounds cannot be found.
    s.soundFolder = folder;
    s.keys[5].volume = static_cast<std::int16_t>(volume);
    const std::string path = scratch.Sub(relative);
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(WriteSetupFile(path, s, p, n));
    return path;
  }
};

// Each row scripts the answers first and then checks what the prompt returns: true lets the caller
// go on, false stops it. Choosing Save is not enough by itself, since cancelling the name dialog
// that follows also gives false.
TEST(SetupPrompts, SaveChangesAnswers) {
  struct Case {
    const char* what;
    bool modified;
    std::vector<int> answers;
    bool scriptSaveDialogCancel;
    bool expected;
  };
  const Case cases[] = {
      {"unmodified asks nothing", false, {}, false, true},
      {"cancel", true, {QuestionDialog::kCancel}, false, false},
      {"don't save", true, {QuestionDialog::kDontSave}, false, true},
      {"save, then cancel the name", true, {QuestionDialog::kSave}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each case, so that neither scripted answers nor the list of asked questions
    // carry over to the next row.
    CommandRig rig;
    rig.setup().modified = c.modified;
    for (int a : c.answers) rig.questions.Script(a);
    if (c.scriptSaveDialogCancel) rig.files.ScriptCancelled();
    EXPECT_EQ(rig.commands().PromptSaveChanges(), c.expected);
    // One question per scripted answer: none for an unmodified setup, exactly one in the other
    // rows. The file dialog in the last row is not counted here.
    EXPECT_EQ(rig.questions.asked.size(), c.answers.size());
    EXPECT_EQ(rig.questions.unexpected, 0);
  }
}

TEST(SetupPrompts, SaveChangesWithAFileSavesAndGoesOn) {
  CommandRig rig;
  // With a path already set, answering Save writes straight to it, so no file dialog is scripted.
  // The test does not create kept.tsn itself, so finding it afterwards shows that the save took
  // place.
  rig.setup().filePath = rig.scratch.Sub("kept.tsn");
  rig.setup().fileTitle = "kept";
  rig.setup().modified = true;
  rig.questions.Script(QuestionDialog::kSave);
  EXPECT_TRUE(rig.commands().PromptSaveChanges());
  EXPECT_EQ(rig.questions.asked[0].message, "Save changes to \"kept\"?");
  EXPECT_TRUE(fs::exists(rig.setup().filePath));
  EXPECT_FALSE(rig.setup().modified);
}

TEST(SetupPrompts, BeforeOpenNamesAnUntitledSetupAndSavesItAs) {
  CommandRig rig;
  rig.setup().fileTitle = "";
  rig.setup().modified = true;
  rig.questions.Script(QuestionDialog::kSave);
  // Must be scripted before the prompt runs, because the Save answer leads directly into the
  // dialog for a setup that has no file yet.
  rig.files.ScriptChosen(rig.scratch.Sub("named.tsn"), "named.tsn");
  EXPECT_TRUE(rig.commands().PromptSaveBeforeOpen());
  // This prompt breaks the line before the name and puts "Untitled" for an empty title, whereas
  // PromptSaveChanges keeps its message on one line.
  EXPECT_EQ(rig.questions.asked[0].message, "Save changes to\n\"Untitled\"?");
  ASSERT_EQ(rig.files.asked.size(), 1u);
  EXPECT_TRUE(rig.files.asked[0].save);
  EXPECT_TRUE(fs::exists(rig.scratch.Sub("named.tsn")));
}

// Saves twice and then opens the file again. Key 7 is saved first with volume 42 and then with 43,
// so reading 43 back shows that the second save, the one without a dialog, reached the disk.
TEST(SetupFiles, SaveAsThenOpenRoundTripsTheSettingsAndTitles) {
  CommandRig rig;
  const std::string kit = rig.MakeKit("Kit", 3);
  ASSERT_TRUE(rig.commands().LoadSoundFolder(kit));
  rig.setup().soundFolderTitle = "Kit";
  rig.setup().keys[7].volume = 42;
  rig.setup().keys[7].sampleIndex = 2;
  rig.files.ScriptChosen(rig.scratch.Sub("song.tsn"), "song.tsn");
  rig.Command(kSaveSetup);  // never saved: asks for a name
  ASSERT_EQ(rig.files.asked.size(), 1u);
  const FileDialogRequest& r = rig.files.asked[0].request;
  EXPECT_EQ(r.title, "Save Setup");
  EXPECT_EQ(r.filterText, "Setup files (*.tsn)");
  EXPECT_EQ(r.filterPattern, "*.tsn");
  EXPECT_TRUE(r.askOverwrite);
  EXPECT_EQ(rig.window.title, "song.tsn  using:  Kit");
  EXPECT_FALSE(rig.setup().modified);

  // Save on an opened setup writes at once, without a dialog or a new title.
  rig.setup().keys[7].volume = 43;
  // The key was changed directly in the setup and not through a command, so the flag is set by
  // hand.
  rig.setup().modified = true;
  // A marker text: if the second save set the window title again, the marker would be gone.
  rig.window.title = "unchanged";
  rig.Command(kSaveSetup);
  EXPECT_EQ(rig.files.asked.size(), 1u);
  EXPECT_EQ(rig.window.title, "unchanged");

  rig.Start();
  rig.files.ScriptChosen(rig.scratch.Sub("song.tsn"), "song.tsn");
  rig.Command(kOpenSetup);
  // back() picks the latest request, as the list may still hold the one from the earlier save.
  EXPECT_EQ(rig.files.asked.back().request.title, "Open Setup");
  EXPECT_EQ(rig.setup().keys[7].volume, 43);
  EXPECT_EQ(rig.setup().keys[7].sampleIndex, 2);
  EXPECT_EQ(rig.setup().fileTitle, "song");
  // After opening, the title drops the extension ("song"), while after Save As it shows the name
  // as the dialog gave it ("song.tsn").
  EXPECT_EQ(rig.window.title, "song  using:  Kit");
  EXPECT_FALSE(rig.setup().modified);
  EXPECT_EQ(rig.main->GetEngine().SampleCount(), 3);
  EXPECT_EQ(rig.window.list->entries.size(), 3u);
}

TEST(SetupFiles, SaveAsThatCannotWriteSaysSoAndKeepsModified) {
  CommandRig rig;
  rig.setup().modified = true;
  // The parent folder does not exist, so the dialog succeeds and only the write fails.
  rig.files.ScriptChosen(rig.scratch.Sub("missing-folder/x.tsn"), "x.tsn");
  rig.Command(kSaveSetupAs);
  ASSERT_EQ(rig.notes.notes.size(), 1u);
  EXPECT_EQ(rig.notes.notes[0], "problem.");
  EXPECT_TRUE(rig.setup().modified);
  // The name chosen in the dialog is already the title although nothing was written. The modified
  // flag is what still marks the setup as unsaved.
  EXPECT_EQ(rig.setup().fileTitle, "x.tsn");
}

TEST(SetupFiles, DialogFailuresAreToldAndChangeNothing) {
  CommandRig rig;
  rig.files.ScriptFailed();
  rig.Command(kOpenSetup);
  rig.files.ScriptFailed();
  rig.Command(kSaveSetupAs);
  // A cancelled dialog is not a failure and adds no note, so three commands leave only two notes.
  rig.files.ScriptCancelled();
  rig.Command(kSaveSetupAs);
  const std::vector<std::string> expected = {"Problem Opening File", "Problem Saving File"};
  EXPECT_EQ(rig.notes.notes, expected);
  EXPECT_EQ(rig.setup().filePath, "");
}

TEST(SetupFiles, UnreadableOrDamagedFileKeepsTheSetup) {
  CommandRig rig;
  std::vector<std::uint8_t> damaged = BuildSetupFile(FileContents{});
  damaged.resize(700);  // ends inside the fine tunes
  rig.scratch.WriteBytes("damaged.tsn", damaged);
  rig.scratch.WriteBytes("stub.tsn", {0x22, 0xC7, 0x00});  // too short for any version
  const struct {
    std::string path, note;
  } cases[] = {
      {rig.scratch.Sub("absent.tsn"), "Error reading file."},
      {rig.scratch.Sub("damaged.tsn"), "Error reading file."},
      {rig.scratch.Sub("stub.tsn"), "Error reading file.\n\"stub.tsn\" is not a setup file."},
  };
  // A marker held only in memory. If a failed open replaced any part of the keys, 12 would be
  // unlikely to survive. The rig is shared by all rows, so it must last through each of them.
  rig.setup().keys[3].volume = 12;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    rig.notes.notes.clear();
    rig.commands().OpenSetup(c.path);
    ASSERT_EQ(rig.notes.notes.size(), 1u);
    EXPECT_EQ(rig.notes.notes[0], c.note);
    EXPECT_EQ(rig.setup().keys[3].volume, 12);
    EXPECT_TRUE(rig.questions.asked.empty());
  }
}

TEST(SetupFiles, MovedSoundFolderBesideTheSetupLoadsWithoutAsking) {
  CommandRig rig;
  const std::string kit = rig.MakeKit("moved/Kit", 2);
  // The stored path does not exist, but its last name, Kit, is also the name of the folder the
  // setup file lies in. That match lets the sounds be found without a question.
  const std::string file = rig.WriteSetup("moved/Kit/song.tsn", "/gone/away/Kit");
  rig.commands().OpenPath(file);
  EXPECT_TRUE(rig.questions.asked.empty());
  EXPECT_EQ(rig.setup().soundFolder, kit);
  // The folder now differs from the one in the file, yet the setup does not count as modified when
  // the folder was found without the user's help.
  EXPECT_FALSE(rig.setup().modified);
  EXPECT_EQ(rig.main->GetEngine().SampleCount(), 2);
  // The load ran under the busy cursor.
  const std::vector<bool> busy = {true, false};
  EXPECT_EQ(rig.window.busyLog, busy);
}

// Cancelling the search does not cancel the opening: the keys and the title come from the new
// setup, while the list keeps the four sounds of the old folder.
TEST(SetupFiles, MissingSoundFolderCancelledKeepsTheListButShowsTheSetup) {
  CommandRig rig;
  ASSERT_TRUE(rig.commands().LoadSoundFolder(rig.MakeKit("Old", 4)));
  const std::string file = rig.WriteSetup("song.tsn", "/gone/Kit", 33);
  rig.questions.Script(QuestionDialog::kCancel);
  rig.commands().OpenSetup(file);
  ASSERT_EQ(rig.questions.asked.size(), 1u);
  // Tells this question apart from the save prompt, which would have the flag set.
  EXPECT_FALSE(rig.questions.asked[0].saveChanges);
  EXPECT_EQ(rig.questions.asked[0].message,
            "Problem locating sound directory:\n/gone/Kit\nDo you want to try and find it?");
  EXPECT_EQ(rig.setup().keys[5].volume, 33);
  EXPECT_EQ(rig.window.list->entries.size(), 4u);
  EXPECT_EQ(rig.window.title, "song  using:  Kit");
  EXPECT_FALSE(rig.setup().modified);
}

TEST(SetupFiles, MissingSoundFolderLookedForMarksModifiedAndImports) {
  CommandRig rig;
  const std::string kit = rig.MakeKit("Found", 2);
  // A third sound beside the two from MakeKit, so the count of 3 below shows that the whole folder
  // was loaded and not just the chosen file.
  rig.scratch.WriteWav("Found/zz.wav");
  const std::string file = rig.WriteSetup("song.tsn", "/gone/Kit");
  rig.questions.Script(QuestionDialog::kOk);
  rig.files.ScriptChosen(kit + "/zz.wav", "zz.wav");
  rig.commands().OpenSetup(file);
  ASSERT_EQ(rig.files.asked.size(), 1u);
  EXPECT_EQ(rig.files.asked[0].request.title, "Import Sounds");
  EXPECT_EQ(rig.files.asked[0].request.filterText, "Wave files (*.wav)");
  EXPECT_EQ(rig.setup().soundFolder, kit);
  // Here the user picked the folder, so the setup differs from its file and must be offered for
  // saving, unlike a moved folder that is found without asking.
  EXPECT_TRUE(rig.setup().modified);
  EXPECT_EQ(rig.main->GetEngine().SampleCount(), 3);
}

TEST(SetupFiles, ImportSoundsTakesTheWholeFolderOfTheChosenFile) {
  CommandRig rig;
  const std::string kit = rig.MakeKit("Drums", 3);
  rig.files.ScriptChosen(kit + "/s2.wav", "s2.wav");
  rig.Command(kImportSounds);
  EXPECT_EQ(rig.setup().soundFolder, kit);
  EXPECT_EQ(rig.setup().soundFolderTitle, "Drums");
  EXPECT_TRUE(rig.setup().modified);
  EXPECT_EQ(rig.window.list->entries.size(), 3u);
  EXPECT_EQ(rig.window.title, "Untitled  using:  Drums");

  // A folder without sounds gives an empty list and no voices.
  const std::string empty = rig.scratch.MakeFolder("Empty");
  rig.scratch.WriteBytes("Empty/readme.txt", {'x'});
  rig.files.ScriptChosen(empty + "/readme.txt", "readme.txt");
  rig.Command(kImportSounds);
  EXPECT_TRUE(rig.window.list->entries.empty());
  EXPECT_EQ(rig.main->GetEngine().SampleCount(), 0);
  EXPECT_FALSE(rig.main->GetEngine().HasVoice(0));

  rig.files.ScriptCancelled();
  // Cancelling returns false and stays silent, so the caller can tell that no folder was chosen
  // without the user seeing a message.
  EXPECT_FALSE(rig.commands().ChooseSoundFolder());
  EXPECT_TRUE(rig.notes.notes.empty());
}

TEST(SetupFiles, ThePathOfTheProcessStaysWhereItWas) {
  CommandRig rig;
  // The working directory belongs to the whole process. If loading a folder changed it, relative
  // paths used later would point somewhere else.
  const fs::path before = fs::current_path();
  ASSERT_TRUE(rig.commands().LoadSoundFolder(rig.MakeKit("Kit", 1)));
  EXPECT_EQ(fs::current_path(), before);
}

// Only the name may decide here, so each file that exists has the contents of a valid setup.
// Extensions in all capitals or all small letters open, "Tsn" does not, and a .lnk file opens only
// when it is a link to a setup.
TEST(DroppedFiles, NameRules) {
  struct Case {
    const char* name;  // file created in the scratch folder (link: to song.tsn)
    bool link;
    bool opens;
    const char* note;
  };
  const Case cases[] = {
      {"upper.TSN", false, true, nullptr},   {"lower.tsn", false, true, nullptr},
      {"mixed.Tsn", false, false, nullptr},  {"sound.wav", false, false, nullptr},
      {"song-link.lnk", true, true, nullptr}, {"plain.lnk", false, false, nullptr},
      {"gone.tsn", false, false, "Path not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRig rig;
    // Volume 55 marks the setup as opened; a file that was ignored leaves key 5 at 70. The folder
    // "/none" is stored only to fill the field, as no row checks the sounds.
    const std::string song = rig.WriteSetup("song.tsn", "/none", 55);
    const std::string path = rig.scratch.Sub(c.name);
    // gone.tsn is left out on purpose, so that its row drops a path that does not exist.
    if (c.link)
      fs::create_symlink(song, path);
    else if (std::string(c.name) != "gone.tsn")
      fs::copy_file(song, path);
    rig.main->OnDropFiles({path});
    rig.questions.answers.clear();
    EXPECT_EQ(rig.setup().keys[5].volume, c.opens ? 55 : 70);
    // Rows without a note do not check the notes at all; they judge only by the volume.
    if (c.note) {
      ASSERT_FALSE(rig.notes.notes.empty());
      EXPECT_EQ(rig.notes.notes.back(), c.note);
    }
  }
}

TEST(DroppedFiles, ShortcutWithoutTargetIsTold) {
  CommandRig rig;
  rig.shell.shortcuts[rig.scratch.Sub("broken.lnk")] = "";
  rig.main->OnDropFiles({rig.scratch.Sub("broken.lnk")});
  const std::vector<std::string> expected = {"GetPath failed!"};
  EXPECT_EQ(rig.notes.notes, expected);
}

// The save question comes before the file name is looked at. beat.wav does not exist either, yet
// no "Path not found." appears, because its extension already rules it out.
TEST(DroppedFiles, AModifiedSetupAsksFirstEvenForAFileThatIsIgnored) {
  CommandRig rig;
  rig.setup().modified = true;
  rig.questions.Script(QuestionDialog::kDontSave);
  rig.main->OnDropFiles({rig.scratch.Sub("beat.wav")});
  EXPECT_EQ(rig.questions.asked.size(), 1u);
  EXPECT_TRUE(rig.notes.notes.empty());
}

TEST(SetupTitle, FormatHasTwoSpacesAroundUsing) {
  EXPECT_EQ(SetupCommands::TitleText("a", "b"), "a  using:  b");
}

}  // namespace
}  // namespace tessarine::window_test

namespace tessarine::window_test {
namespace {

// A file that cannot be opened gives an empty vector, since the stream then yields no characters.
// Callers see that as a length or content mismatch.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stored folder of a saved setup file, as its bytes.
std::string StoredFolder(const std::string& path) {
  const auto bytes = FileBytes(path);
  // The length byte is at offset 944, so at least 945 bytes are needed to read it. The marker text
  // makes the comparison in the test fail with a readable message.
  if (bytes.size() < 945) return "<short file>";
  // The length byte counts one more than the text: 6 means the five bytes from 945 to 949. Zero is
  // treated as an empty folder, which also keeps the subtraction from going below zero.
  const std::size_t n = bytes[944] > 0 ? bytes[944] - 1u : 0;
  return std::string(bytes.begin() + 945, bytes.begin() + 945 + static_cast<std::ptrdiff_t>(n));
}

// Open A, then a file B that cannot be read: the setup is still A's, and so
// is the file a Save writes to, whichever way B was asked for.
TEST(SetupFiles, AFailedOpenKeepsTheFileItWillSaveTo) {
  struct Case {
    const char* name;
    std::function<void(CommandRig&, const std::string&)> open;
  };
  const Case cases[] = {
      {"open dialog", [](CommandRig& rig, const std::string& b) {
         rig.files.ScriptChosen(b, fs::path(b).filename());
         rig.Command(kOpenSetup);
       }},
      {"command line or drop", [](CommandRig& rig, const std::string& b) { rig.commands().OpenPath(b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRig rig;
    rig.MakeKit("Kit", 1);
    // Stores the real path of the kit, so opening A raises no question about a missing folder and
    // the only question later is the one about saving.
    const std::string a = rig.WriteSetup("Kit/A.tsn", rig.scratch.Sub("Kit"), 40);
    std::vector<std::uint8_t> damaged = BuildSetupFile(FileContents{});
    damaged.resize(900);  // ends inside the bend settings
    rig.scratch.WriteBytes("B.tsn", damaged);
    const std::string b = rig.scratch.Sub("B.tsn");
    rig.commands().OpenPath(a);
    ASSERT_EQ(rig.setup().filePath, a);
    // Differs from the 40 in the file on disk, so the last check can tell whether Save really
    // wrote to A.
    rig.setup().keys[5].volume = 41;
    rig.setup().modified = true;

    rig.notes.notes.clear();
    rig.questions.Script(QuestionDialog::kDontSave);  // not now: the user is trying to recover B
    c.open(rig, b);
    EXPECT_EQ(rig.notes.notes, std::vector<std::string>{"Error reading file."});
    EXPECT_EQ(rig.setup().filePath, a);
    EXPECT_EQ(rig.setup().fileTitle, "A");
    EXPECT_TRUE(rig.setup().modified);  // quitting still offers to save A

    rig.Command(kSaveSetup);
    EXPECT_EQ(FileBytes(b), damaged);  // the file being recovered is untouched
    tessarine::Setup back;
    Performance p;
    fakes::RecordingNotes n;
    // Reads A from disk into a new Setup, because the one in memory would hold 41 whether or not
    // the file was written.
    ASSERT_TRUE(ReadSetupFile(a, back, p, n));
    EXPECT_EQ(back.keys[5].volume, 41);
  }
}

// A setup of a newer version, or a file that only reads as one, is forced
// open only when the user says Yes; No leaves the setup, the file a Save
// writes to and the modified flag as they were. A RIFF file (a sound chosen
// by mistake) is told as no setup at once, without the question. The same
// whichever way the file comes.
TEST(SetupFiles, ANewerVersionOpensOnlyOnYesAndARiffFileNotAtAll) {
  struct Way {
    const char* name;
    std::function<void(CommandRig&, const std::string&)> open;
  };
  const Way ways[] = {
      {"open dialog",
       [](CommandRig& rig, const std::string& path) {
         rig.files.ScriptChosen(path, fs::path(path).filename());
         rig.Command(kOpenSetup);
       }},
      {"command line", [](CommandRig& rig, const std::string& path) { rig.commands().OpenPath(path); }},
      {"drop", [](CommandRig& rig, const std::string& path) { rig.main->OnDropFiles({path}); }},
  };
  struct Case {
    const char* what;
    const char* file;
    std::vector<int> answers;  // to the newer-version question
    bool opens;
  };
  const Case cases[] = {
      {"newer, No", "N.tsn", {QuestionDialog::kNo}, false},
      {"newer, Yes", "N.tsn", {QuestionDialog::kYes}, true},
      {"RIFF", "kick.tsn", {}, false},
  };
  for (const Way& way : ways) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << way.name << ", " << c.what);
      CommandRig rig;
      rig.MakeKit("Kit", 1);
      const std::string a = rig.WriteSetup("Kit/A.tsn", rig.scratch.Sub("Kit"), 40);
      FileContents newer;
      newer.version = 8904;
      newer.folder = rig.scratch.Sub("Kit");
      newer.keys[5].volume = 77;
      rig.scratch.WriteBytes("N.tsn", BuildSetupFile(newer));
      std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 0x24, 0x08, 0, 0, 'W', 'A', 'V', 'E'};
      // Filled up to 3000 bytes so that the file is not turned down merely for being short, as the
      // three-byte stub is in another test.
      wav.resize(3000, 0x40);
      rig.scratch.WriteBytes("kick.tsn", wav);
      rig.commands().OpenPath(a);
      ASSERT_EQ(rig.setup().filePath, a);
      rig.setup().keys[5].volume = 41;
      rig.setup().modified = true;
      const std::string title = rig.window.title;
      rig.notes.notes.clear();
      // Forgets the questions from opening A, so that index 0 below is the save question of the
      // open under test.
      rig.questions.asked.clear();

      // The setup is modified, so the save question comes first and its answer must be scripted
      // before the one about the version.
      rig.questions.Script(QuestionDialog::kDontSave);
      for (int answer : c.answers) rig.questions.Script(answer);
      const std::string path = rig.scratch.Sub(c.file);
      way.open(rig, path);

      EXPECT_EQ(rig.questions.unexpected, 0);
      // The save question plus one for each version answer: two for the newer file, one for the
      // RIFF file.
      ASSERT_EQ(rig.questions.asked.size(), 1 + c.answers.size());
      EXPECT_TRUE(rig.questions.asked[0].saveChanges);
      if (!c.answers.empty()) {
        EXPECT_TRUE(rig.questions.asked[1].yesNo);
        EXPECT_EQ(rig.questions.asked[1].message,
                  "WARNING: This setup is from a newer version! Do you want to force it open?");
      }
      if (c.opens) {
        EXPECT_TRUE(rig.notes.notes.empty());
        EXPECT_EQ(rig.setup().keys[5].volume, 77);
        EXPECT_EQ(rig.setup().filePath, path);
        EXPECT_EQ(rig.setup().fileTitle, "N");
        EXPECT_FALSE(rig.setup().modified);
        EXPECT_EQ(rig.window.title, "N  using:  Kit");
        // The checks below are for setups that stayed as they were and do not hold once the new
        // file is open.
        continue;
      }
      // Answering No is the user's own choice and gets no message; only the RIFF file is reported.
      const std::vector<std::string> notes =
          c.answers.empty() ? std::vector<std::string>{"Error reading file.\n\"kick.tsn\" is not a setup file."}
                            : std::vector<std::string>{};
      EXPECT_EQ(rig.notes.notes, notes);
      EXPECT_EQ(rig.setup().keys[5].volume, 41);
      EXPECT_EQ(rig.setup().filePath, a);
      EXPECT_EQ(rig.setup().fileTitle, "A");
      EXPECT_TRUE(rig.setup().modified);
      EXPECT_EQ(rig.window.title, title);
    }
  }
}

TEST(SetupFiles, AFifoOpensAsAnUnreadableFileWithoutWaiting) {
  CommandRig rig;
  const std::string fifo = rig.scratch.Sub("song.tsn");
  // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
  // writes to this one, so a plain open would hang the program.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  rig.setup().keys[3].volume = 12;
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "typed in the open dialog" : "command line");
    rig.notes.notes.clear();
    // The whole open runs inside the helper, which checks that it comes back although the FIFO has
    // no writer.
    EXPECT_TRUE(fakes::ReturnsWithoutAWriter(fifo, [&] {
      if (way == 0) {
        rig.files.ScriptChosen(fifo, "song.tsn");
        rig.Command(kOpenSetup);
      } else {
        rig.commands().OpenPath(fifo);
      }
    }));
    EXPECT_EQ(rig.notes.notes, std::vector<std::string>{"Error reading file."});
    EXPECT_EQ(rig.setup().keys[3].volume, 12);
    EXPECT_EQ(rig.setup().filePath, "");
  }
}

// Runs in another working directory and comes back.
struct InFolder {
  // The old directory is stored in the initializer list, before the body changes it; the
  // destructor then restores it at the end of the scope. current_path throws if the folder does
  // not exist, so it must be made first.
  explicit InFolder(const std::string& folder) : before(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(before); }
  fs::path before;
};

// The stored folder is found however its bytes came: Latin-1 names on a
// Linux disk, a Windows-1252 setup meeting a UTF-8 folder, a relative path
// that travelled with its setup. Saving afterwards writes back the bytes the
// file held.
TEST(SetupFiles, StoredFolderBytesFindTheirFolderAndAreSavedBack) {
  struct Case {
    const char* name;
    std::string kit;       // made below the scratch folder
    std::string setup;     // where the setup file lies, below the scratch folder
    std::string stored;    // the folder bytes it holds; "@" stands for the scratch folder
    std::string workDir;   // where the program runs, below the scratch folder
  };
  // In the row relative to the setup file, "../../kit" from set/a/b gives set/kit, while the
  // program runs elsewhere. In the next row, "kit" exists only below the working folder. In the
  // last, byte 0x80 is the euro sign in Windows-1252 and takes three bytes in UTF-8, so 100 of
  // them would become 300, too long for a Linux file name.
  const Case cases[] = {
      {"Latin-1 name on disk", "caf\xE9", "songs/a.tsn", "@/caf\xE9", "songs"},
      {"Windows-1252 bytes, UTF-8 on disk", "caf\xC3\xA9", "songs/a.tsn", "@/caf\xE9", "songs"},
      {"moved, Latin-1 name beside the setup", "moved/Kl\xE4nge", "moved/Kl\xE4nge/a.tsn", "/gone/Kl\xE4nge",
       "moved"},
      {"moved, Windows path, UTF-8 name beside it", "moved/Kl\xC3\xA4nge", "moved/Kl\xC3\xA4nge/a.tsn",
       "C:\\Kl\xE4nge", "moved"},
      {"relative to the setup file", "set/kit", "set/a/b/a.tsn", "../../kit", "elsewhere"},
      {"relative to the working folder only", "work/kit", "set/a.tsn", "kit", "work"},
      {"long Windows-1252 path", std::string(100, '\x80'), "a.tsn", std::string(100, '\x80'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRig rig;
    const std::string kit = rig.MakeKit(c.kit, 2);
    rig.scratch.MakeFolder(fs::path(c.setup).parent_path().string());
    // Needed before InFolder can enter the folder. An empty workDir stands for the scratch folder
    // itself.
    rig.scratch.MakeFolder(c.workDir.empty() ? "." : c.workDir);
    std::string stored = c.stored;
    // The scratch path is known only at run time, so "@/x" becomes that path followed by "/x".
    // Rows without "@" are stored exactly as written.
    if (stored[0] == '@') stored = rig.scratch.path + stored.substr(1);
    FileContents contents;
    contents.folder = stored;
    contents.keys[0].sampleIndex = 1;
    const std::string file = rig.scratch.Sub(c.setup);
    rig.scratch.WriteBytes(c.setup, BuildSetupFile(contents));
    {
      // Only the opening runs in the other directory. The inner scope ends before the save, which
      // therefore has to work from the original one.
      InFolder in(rig.scratch.Sub(c.workDir));
      rig.commands().OpenPath(file);
    }
    EXPECT_TRUE(rig.questions.asked.empty());
    EXPECT_EQ(rig.main->GetEngine().SampleCount(), 2);
    EXPECT_TRUE(rig.main->GetEngine().HasVoice(0));
    EXPECT_FALSE(rig.setup().modified);

    rig.setup().modified = true;
    rig.Command(kSaveSetup);
    EXPECT_FALSE(rig.setup().modified);
    // The expectation hangs on the row's name beginning with "moved", so renaming a row can change
    // what is checked.
    const bool moved = std::string(c.name).rfind("moved", 0) == 0;
    // A moved folder is a new folder: saved as its new path, in Windows-1252.
    EXPECT_EQ(StoredFolder(file), moved ? FolderBytesForFile(kit) : stored);
  }
}

}  // namespace
}  // namespace tessarine::window_test
