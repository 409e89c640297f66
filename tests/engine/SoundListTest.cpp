// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fakes/EngineRig.h"

namespace tessarine::test {
namespace {

using namespace fakes;

namespace fs = std::filesystem;

// Each pair is tested in both directions, so two names that compare as equal fail just as a
// reversed pair does. Most rows isolate one rule: coop.wav and co-op.wav match once the hyphen is
// passed over and only the tie-break separates them, while co-op.wav against coopa.wav shows that
// a real letter difference outranks the hyphen.
TEST(SoundList, OrderIsTheWordSortOfTheListBox) {
  // Each pair: the first name sorts before the second.
  const struct {
    const char* first;
    const char* second;
    // Printed when the pair fails, since the raw names alone don't show which rule broke.
    const char* why;
  } pairs[] = {
      {"_x.wav", "1.wav", "symbols before digits"},
      {">.wav", "0.wav", "the last symbol before the first digit"},
      {"9.wav", "a.wav", "digits before letters"},
      {"10.wav", "9.wav", "digits one by one, not as numbers"},
      {"a.wav", "ab.wav", "a shorter name first"},
      {"b.wav", "bass.wav", "the full stop before letters"},
      {"ab.wav", "a-c.wav", "a hyphen is passed over"},
      {"coop.wav", "co-op.wav", "a hyphen breaks a tie, the name without it first"},
      {"co-op.wav", "coopa.wav", "the hyphen only breaks ties"},
      {"its.wav", "it's.wav", "an apostrophe breaks a tie"},
      {"it's.wav", "itt.wav", "the apostrophe only breaks ties"},
      {"b.wav", "B.wav", "lower case before upper case on a tie"},
      {"Ab.wav", "ac.wav", "case only on a tie"},
      {"kick.wav", "Kick.WAV", "case decided by the first difference"},
      {"a.wav", "\xC3\xA4.wav", "an accented letter after the plain one"},
      {"\xC3\xA4.wav", "b.wav", "an accented letter before the next letter"},
      {"\xC3\xA4" "b.wav", "ac.wav", "accents only on a tie"},
      {"A.wav", "\xC3\xA4.wav", "accents before case"},
      {"\xC3\xA4.wav", "\xC3\x84.wav", "case of accented letters"},
      {"\xC4\x8D" "a.wav", "cb.wav", "Latin Extended-A letters by their base letter"},
      {"\xC3\xA6" "b.wav", "aec.wav", "ae ligature as two letters"},
      {"stra\xC3\x9F" "e.wav", "strassf.wav", "sharp s as two letters"},
      {"a\xCC\x88.wav", "b.wav", "a combining accent belongs to its letter"},
      {"a.wav", "a\xCC\x88.wav", "a combining accent after the plain letter"},
      {"Kl\xE4nge.wav", "Klb.wav", "a byte that is not UTF-8 read as Latin-1"},
      {"zz.wav", "\xCE\xB1.wav", "other scripts after the Latin letters"},
      {"\xCE\xB1.wav", "\xCF\x89.wav", "other scripts by code point"},
  };
  for (const auto& p : pairs) {
    EXPECT_TRUE(SoundNameLess(p.first, p.second)) << p.why;
    EXPECT_FALSE(SoundNameLess(p.second, p.first)) << p.why;
  }
  // The symbols in their order, then the digits, then a letter.
  const std::string order = " !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>0123456789a";
  // Only neighbours are compared, each as the second character of an otherwise equal name, such as
  // x9.wav before xa.wav. The hyphen and the apostrophe are absent from the string because they
  // only break ties and have no place among the symbols.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    const std::string a = std::string("x") + order[i] + ".wav";
    const std::string b = std::string("x") + order[i + 1] + ".wav";
    EXPECT_TRUE(SoundNameLess(a, b)) << a << " before " << b;
    EXPECT_FALSE(SoundNameLess(b, a)) << a << " before " << b;
  }
  // A name must not sort before itself: std::sort requires a strict ordering, and one that answers
  // true for equal names is undefined behaviour there.
  for (const char* same : {"a.wav", "co-op.wav", "\xC3\xA4.wav"}) EXPECT_FALSE(SoundNameLess(same, same)) << same;
}

// The input mixes the tie rules in one list, so each name has exactly one right place. A key
// refers to its sound by position in this order, so a change of order would give keys other
// sounds.
TEST(SoundList, SortGivesTheListBoxPositions) {
  std::vector<std::string> names = {"snare.wav", "Kick.WAV", "bass.wav", "b.wav",     "B.wav",         "_x.wav",
                                    "kick.wav",  "1.wav",    "co-op.wav", "coop.wav", "\xC3\xA4.wav"};
  SortSoundNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"_x.wav", "1.wav", "\xC3\xA4.wav", "b.wav", "B.wav", "bass.wav",
                                             "coop.wav", "co-op.wav", "kick.wav", "Kick.WAV", "snare.wav"}));
}

TEST(SoundList, MatchesTheExtensionInAnyCase) {
  struct Case {
    const char* name;
    bool sound;
  };
  // The dot counts as part of the extension, which is why kickwav fails, and nothing has to stand
  // before it, which is why .wav passes.
  for (const Case& c : {Case{"kick.wav", true}, Case{"KICK.WAV", true}, Case{"a.Wav", true}, Case{".wav", true},
                        Case{"kick.wave", false}, Case{"kick.wav.txt", false}, Case{"wav", false},
                        Case{"kickwav", false}})
    EXPECT_EQ(IsSoundFileName(c.name), c.sound) << c.name;
}

TEST(SoundList, FolderListingHoldsOnlySoundFilesInListOrder) {
  TempFolder folder;
  // One zero byte is no valid sound, yet these files are listed: the listing goes by name and kind
  // of entry, not by content.
  for (const char* name : {"snare.wav", "KICK.WAV", "bass.wav", "readme.txt"}) WriteFile(folder.path / name, {0});
  // A directory is left out even when its name ends in .wav, whereas a link to a regular file
  // counts as a file.
  fs::create_directory(folder.path / "loops.wav");
  fs::create_symlink(folder.path / "bass.wav", folder.path / "alias.wav");
  std::vector<std::string> names;
  ASSERT_TRUE(ListSoundFolder(folder.path.string(), &names));
  EXPECT_EQ(names, (std::vector<std::string>{"alias.wav", "bass.wav", "KICK.WAV", "snare.wav"}));
  EXPECT_FALSE(ListSoundFolder((folder.path / "missing").string(), &names));
}

// The list is sorted, so index 2 is snare.wav although the files were named in another order.
// Reloading the same folder still marks the setup as modified.
TEST(SoundFolder, LoadFillsTheListSyncsTheSelectionAndKeepsTheWorkingDirectory) {
  EngineRig rig({"kick.wav", "bass.wav", "snare.wav"});
  rig.setup.modified = false;
  rig.setup.selectedKey = 3;
  rig.setup.keys[3].sampleIndex = 2;
  const fs::path before = fs::current_path();
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_EQ(rig.list.entries, (std::vector<std::string>{"bass.wav", "kick.wav", "snare.wav"}));
  EXPECT_EQ(rig.list.selected, 2);
  EXPECT_TRUE(rig.setup.modified);
  EXPECT_EQ(rig.setup.soundFolder, rig.folder.path.string());
  // Three entries give positions 0 to 2; an index past them clears the selection to -1 and the
  // load still succeeds.
  rig.setup.keys[3].sampleIndex = 9;
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_EQ(rig.list.selected, -1);
}

// A reload releases the old voices, so a key still sounding has to be stopped before that. Key 0
// is a toggle and sounds on without being held.
TEST(SoundFolder, LoadStopsSoundingKeysFirst) {
  EngineRig rig;
  rig.engine.KeyDown(0);  // latched
  // Drops the events of the key press, so what remains comes from the reload. Exactly one unmute
  // and one stop are expected, so keys that are silent record nothing.
  rig.recorder.events.clear();
  ASSERT_TRUE(ReloadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_EQ(rig.setup.keys[0].playMode, play_mode::kToggle);
  EXPECT_EQ(rig.RecordedTypes(), (std::vector<std::uint8_t>{event_type::kUnmute, event_type::kStopKey}));
}

TEST(SoundFolder, FolderThatCannotBeEnteredChangesNothing) {
  EngineRig rig;
  rig.setup.modified = false;
  const std::string folderBefore = rig.setup.soundFolder;
  // A missing folder, an empty path and a regular file are all refused. The same rig serves all
  // three, and the old list and voices must survive each refusal, so the path has to be checked
  // before anything is released.
  for (const std::string& path : {(rig.folder.path / "missing").string(), std::string(),
                                  (rig.folder.path / "a.wav").string()}) {
    EXPECT_FALSE(LoadSoundFolder(rig.setup, rig.engine, rig.list, rig.notes, path)) << path;
    EXPECT_EQ(rig.setup.soundFolder, folderBefore);
    EXPECT_FALSE(rig.setup.modified);
    EXPECT_EQ(rig.list.entries, (std::vector<std::string>{"a.wav"}));
    EXPECT_TRUE(rig.engine.HasVoice(0));
  }
}

// The stored path does not exist here, so its last part, Kit, is compared with the name of the
// folder holding the setup file. Backslashes are no separators to std::filesystem on Linux, so the
// title has to be split off with them in mind.
TEST(SoundFolder, MovedFolderIsFoundBesideTheSetupFile) {
  EngineRig rig;
  const fs::path moved = rig.folder.path / "Kit";
  fs::create_directory(moved);
  WriteFile(moved / "x.wav", WavBytes({1, 2}));
  WriteFile(moved / "y.wav", WavBytes({1, 2}));
  rig.setup.soundFolder = "C:\\Old Place\\Kit";  // as a setup made elsewhere stores it
  // No such setup file is written; its path alone leads to the folder.
  rig.setup.filePath = (moved / "song.tsn").string();
  // Set beforehand so that the false expected below proves that locating clears the mark, although
  // a plain load sets it.
  rig.setup.modified = true;
  ASSERT_TRUE(LocateSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_EQ(rig.setup.soundFolderTitle, "Kit");
  EXPECT_EQ(rig.setup.soundFolder, moved.string());
  EXPECT_FALSE(rig.setup.modified);
  EXPECT_EQ(rig.list.entries, (std::vector<std::string>{"x.wav", "y.wav"}));
}

// The folder holds a good sound, so only its name can be the reason for the refusal.
TEST(SoundFolder, FolderOfAnotherNameIsNotTaken) {
  EngineRig rig;
  const fs::path other = rig.folder.path / "kit";  // the name compares case-sensitively
  fs::create_directory(other);
  WriteFile(other / "x.wav", WavBytes({1, 2}));
  rig.setup.soundFolder = "/nowhere/Kit";
  rig.setup.filePath = (other / "song.tsn").string();
  // Starts out false here, so a failed search that marked the setup as modified would show.
  rig.setup.modified = false;
  EXPECT_FALSE(LocateSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_EQ(rig.list.entries, (std::vector<std::string>{"a.wav"}));  // the previous sounds stay
  EXPECT_TRUE(rig.engine.HasVoice(0));
  EXPECT_FALSE(rig.setup.modified);
}

TEST(SoundFolder, StoredFolderIsTriedFirst) {
  EngineRig rig;
  // Nothing can be found beside this path, so success can only come from the stored folder. The
  // modified mark is cleared on this route too.
  rig.setup.filePath = "/elsewhere/song.tsn";
  rig.setup.modified = true;
  ASSERT_TRUE(LocateSoundFolder(rig.setup, rig.engine, rig.list, rig.notes));
  EXPECT_EQ(rig.setup.soundFolder, rig.folder.path.string());
  EXPECT_FALSE(rig.setup.modified);
}

}  // namespace
}  // namespace tessarine::test
