/*
 * Checks how sound files are recognised, sorted and listed, and how a folder of them is loaded
 * into an engine. The first tests call the list functions directly. The later ones build an
 * EngineRig, adjust its setup, load, reload or locate a folder, and then compare setup, list and
 * voices. Several set setup.modified beforehand to the opposite of the expected result, so that a
 * call which leaves the flag alone fails.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/EngineRig.h"

namespace tessarine::test {
namespace {

namespace fs = std::filesystem;

TEST(SoundList, OrderFoldsAsciiCaseAndBreaksTiesByBytes) {
  std::vector<std::string> names = {"snare.wav", "Kick.WAV", "bass.wav", "b.wav", "B.wav", "_x.wav", "kick.wav"};
  SortSoundNames(names);
  // The underscore (0x5F) comes before "b" (0x62) but after "B" (0x42), so its first place shows
  // that letters fold to lower case. "B.wav" and "b.wav" then tie and their raw bytes decide, 0x42
  // before 0x62.
  EXPECT_EQ(names, (std::vector<std::string>{"_x.wav", "B.wav", "b.wav", "bass.wav", "Kick.WAV", "kick.wav",
                                             "snare.wav"}));
  // Bytes above ASCII are not folded and sort after the letters.
  EXPECT_TRUE(SoundNameLess("zz.wav", "\xc3\xa9t\xc3\xa9.wav"));
}

// The dot is part of the match and nothing may follow the extension. A name that is only ".wav"
// still counts as a sound.
TEST(SoundList, MatchesTheExtensionInAnyCase) {
  struct Case {
    const char* name;
    bool sound;
  };
  for (const Case& c : {Case{"kick.wav", true}, Case{"KICK.WAV", true}, Case{"a.Wav", true}, Case{".wav", true},
                        Case{"kick.wave", false}, Case{"kick.wav.txt", false}, Case{"wav", false},
                        Case{"kickwav", false}})
    EXPECT_EQ(IsSoundFileName(c.name), c.sound) << c.name;
}

TEST(SoundList, FolderListingHoldsOnlySoundFilesInListOrder) {
  TempFolder folder;
  for (const char* name : {"snare.wav", "KICK.WAV", "bass.wav", "readme.txt"}) WriteFile(folder.path / name, {0});
  // A directory is left out even though its name matches, while the link to a regular file below
  // is listed under its own name.
  fs::create_directory(folder.path / "loops.wav");
  fs::create_symlink(folder.path / "bass.wav", folder.path / "alias.wav");
  std::vector<std::string> names;
  ASSERT_TRUE(ListSoundFolder(folder.path.string(), &names));
  EXPECT_EQ(names, (std::vector<std::string>{"alias.wav", "bass.wav", "KICK.WAV", "snare.wav"}));
  EXPECT_FALSE(ListSoundFolder((folder.path / "missing").string(), &names));
}

TEST(SoundFolder, LoadFillsTheListSyncsTheSelectionAndKeepsTheWorkingDirectory) {
  EngineRig rig({"kick.wav", "bass.wav", "snare.wav"});
  rig.setup.modified = false;
  rig.setup.selectedKey = 3;
  // Sorted, the folder reads bass 0, kick 1, snare 2, so index 2 selects snare.wav.
  rig.setup.keys[3].sampleIndex = 2;
  const fs::path before = fs::current_path();
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list));
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_EQ(rig.list.entries, (std::vector<std::string>{"bass.wav", "kick.wav", "snare.wav"}));
  EXPECT_EQ(rig.list.selected, 2);
  EXPECT_TRUE(rig.setup.modified);
  EXPECT_EQ(rig.setup.soundFolder, rig.folder.path.string());
  // Index 9 lies past the three entries, so the reload must clear the selection to -1.
  rig.setup.keys[3].sampleIndex = 9;
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list));
  EXPECT_EQ(rig.list.selected, -1);
}

TEST(SoundFolder, LoadStopsSoundingKeysFirst) {
  EngineRig rig;
  rig.engine.KeyDown(0);  // latched
  // Drops whatever KeyDown recorded, so the comparison below sees only the reload's own events,
  // unmute before stop.
  rig.recorder.events.clear();
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list));
  EXPECT_EQ(rig.setup.keys[0].playMode, play_mode::kToggle);
  EXPECT_EQ(rig.RecordedTypes(), (std::vector<std::uint8_t>{event_type::kUnmute, event_type::kStopKey}));
}

TEST(SoundFolder, FolderThatCannotBeEnteredChangesNothing) {
  EngineRig rig;
  rig.setup.modified = false;
  const std::string folderBefore = rig.setup.soundFolder;
  // One rig serves all three paths, a missing folder, an empty path and a sound file, so each
  // failure must leave the state intact for the next.
  for (const std::string& path : {(rig.folder.path / "missing").string(), std::string(),
                                  (rig.folder.path / "a.wav").string()}) {
    EXPECT_FALSE(LoadSoundFolder(rig.setup, rig.engine, rig.list, path)) << path;
    EXPECT_EQ(rig.setup.soundFolder, folderBefore);
    EXPECT_FALSE(rig.setup.modified);
    EXPECT_EQ(rig.list.entries, (std::vector<std::string>{"a.wav"}));
    // The old voice must survive, so the path has to be proved usable before any loaded sound is
    // released.
    EXPECT_TRUE(rig.engine.HasVoice(0));
  }
}

TEST(SoundFolder, MovedFolderIsFoundBesideTheSetupFile) {
  EngineRig rig;
  const fs::path moved = rig.folder.path / "Kit";
  fs::create_directory(moved);
  WriteFile(moved / "x.wav", WavBytes({1, 2}));
  WriteFile(moved / "y.wav", WavBytes({1, 2}));
  // The last part, "Kit", must be split off at a backslash on any platform; it equals the name of
  // the directory holding song.tsn.
  rig.setup.soundFolder = "C:\\Old Place\\Kit";  // as a setup made elsewhere stores it
  rig.setup.filePath = (moved / "song.tsn").string();
  rig.setup.modified = true;
  ASSERT_TRUE(LocateSoundFolder(rig.setup, rig.engine, rig.list));
  EXPECT_EQ(rig.setup.soundFolderTitle, "Kit");
  EXPECT_EQ(rig.setup.soundFolder, moved.string());
  // Locating a folder clears the flag even when the stored path changes, whereas ReloadSoundFolder
  // sets it.
  EXPECT_FALSE(rig.setup.modified);
  EXPECT_EQ(rig.list.entries, (std::vector<std::string>{"x.wav", "y.wav"}));
}

TEST(SoundFolder, FolderOfAnotherNameIsNotTaken) {
  EngineRig rig;
  const fs::path other = rig.folder.path / "kit";  // the name compares case-sensitively
  fs::create_directory(other);
  WriteFile(other / "x.wav", WavBytes({1, 2}));
  rig.setup.soundFolder = "/nowhere/Kit";
  rig.setup.filePath = (other / "song.tsn").string();
  rig.setup.modified = false;
  EXPECT_FALSE(LocateSoundFolder(rig.setup, rig.engine, rig.list));
  EXPECT_EQ(rig.list.entries, (std::vector<std::string>{"a.wav"}));  // the previous sounds stay
  EXPECT_TRUE(rig.engine.HasVoice(0));
  EXPECT_FALSE(rig.setup.modified);
}

TEST(SoundFolder, StoredFolderIsTriedFirst) {
  EngineRig rig;
  // No Kit-like match is possible beside this setup file, so success can only come from the folder
  // the rig stored.
  rig.setup.filePath = "/elsewhere/song.tsn";
  rig.setup.modified = true;
  ASSERT_TRUE(LocateSoundFolder(rig.setup, rig.engine, rig.list));
  EXPECT_EQ(rig.setup.soundFolder, rig.folder.path.string());
  EXPECT_FALSE(rig.setup.modified);
}

}  // namespace
}  // namespace tessarine::test
