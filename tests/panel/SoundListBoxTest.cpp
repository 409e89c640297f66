// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/PanelFakes.h"
#include "panel/PanelEdit.h"
#include "panel/SoundListBox.h"
#include "platform/SystemColors.h"

namespace tessarine::fakes {
namespace {

using namespace fakes;

// Index 8 becomes 09 and index 99 becomes 100: the number is the index plus one, padded to at
// least two digits and never cut. The extension goes in either case, and a text that is nothing
// but an extension leaves an empty name after the two spaces.
TEST(SoundListEntryLabelTest, NumbersTheEntryAndDropsTheExtension) {
  struct Case {
    int index;
    const char* text;
    const char* label;
  } cases[] = {
      {0, "No Sounds Loaded.wav", " 01  No Sounds Loaded"},
      {8, "snare.wav", " 09  snare"},
      {9, "tom.WAV", " 10  tom"},
      {99, "crash.wav", " 100  crash"},
      {0, ".wav", " 01  "},
      {2, "ab", " 03  "},  // shorter than an extension: no name, nothing read before it
  };
  for (const Case& c : cases) EXPECT_EQ(SoundListEntryLabel(c.index, c.text), c.label) << c.text;
}

// The host is declared before the list, so it is destroyed after it and the address given to
// Create stays good for the list's whole life. The fake is the control that Create made on the
// host under id 1140; the tests read it to see what really reached the control.
class SoundListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.Create(1140, &host, 0x111111, 0x222222, 455, 2, 141, 278, "center");
    fake = host.lists.at(1140);
  }
  FakePanelHost host;
  SoundListBox list;
  FakeListBoxControl* fake = nullptr;
};

TEST_F(SoundListBoxTest, AddedNamesTakeTheirPlaceInListOrder) {
  // The names are added out of order and in mixed case. By byte value "Bell.wav" would come first,
  // so its place after "bass.wav" shows that the order ignores case.
  for (const char* name : {"kick.wav", "bass.wav", "snare.wav", "Bell.wav"}) list.AddString(name);
  EXPECT_EQ(fake->entries, (std::vector<std::string>{"bass.wav", "Bell.wav", "kick.wav", "snare.wav"}));
  EXPECT_EQ(list.EntryCount(), 4);
  EXPECT_EQ(list.EntryText(2), "kick.wav");
}

TEST_F(SoundListBoxTest, SelectionOutsideTheEntriesClearsIt) {
  list.SetEntries({"a.wav", "b.wav", "c.wav"});
  EXPECT_EQ(list.GetCurSel(), -1);
  list.SelectEntry(2);
  EXPECT_EQ(list.GetCurSel(), 2);
  for (int index : {3, -1, 100}) {
    // Entry 1 is selected anew before each bad index, so the -1 must come from that call and not
    // from the round before. With three entries, 3 is the first index past the end.
    list.SetCurSel(1);
    list.SetCurSel(index);
    EXPECT_EQ(list.GetCurSel(), -1) << index;
  }
  list.SetEntries({"z.wav"});
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(SoundListBoxTest, StartsInvertedForTheSelectionThenTakesFourColours) {
  EXPECT_EQ(fake->textColor, 0x111111u);
  EXPECT_EQ(fake->backColor, 0x222222u);
  EXPECT_EQ(fake->selectedTextColor, 0x222222u);
  EXPECT_EQ(fake->selectedBackColor, 0x111111u);
  // Four different values, so that a swapped pair shows.
  list.SetColors(1, 2, 3, 4);
  EXPECT_EQ(fake->textColor, 1u);
  EXPECT_EQ(fake->backColor, 2u);
  EXPECT_EQ(fake->selectedTextColor, 3u);
  EXPECT_EQ(fake->selectedBackColor, 4u);
}

TEST(SoundListBoxCreateTest, ZeroColoursAreTheSystemColours) {
  FakePanelHost host;
  SoundListBox list;
  list.Create(1140, &host, 0, 0, 0, 0, 10, 10, "");
  // A zero colour is replaced before the pair is inverted for the selection, so the selected
  // background is the highlight colour too.
  EXPECT_EQ(list.GetTextColor(), kSystemHighlightColor);
  EXPECT_EQ(list.GetBackColor(), kSystemButtonFaceColor);
  EXPECT_EQ(list.GetSelectedBackColor(), kSystemHighlightColor);
}

TEST(SoundListBoxCreateTest, WithoutAListChildTheListIsEmpty) {
  SoundListBox list;
  // With no host there is no control to hold entries: adding, setting and selecting do nothing,
  // and the queries answer 0, -1 and an empty text.
  list.Create(1140, nullptr, 1, 2, 0, 0, 10, 10, "center");
  list.AddString("a.wav");
  list.SetEntries({"a.wav", "b.wav"});
  list.SetCurSel(0);
  EXPECT_EQ(list.EntryCount(), 0);
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.EntryText(0), "");
}

TEST(PanelEditTest, TextSetByTheProgramIsNotTypingAndZeroColoursAreTheSystemOnes) {
  FakePanelHost host;
  PanelEdit edit;
  // Each colour is decided by itself: the zero text colour is replaced while the background stays
  // as given.
  edit.Create(3, &host, 0, 0x123456, 328, 95, 115, 15, "center");
  FakeEditControl* field = host.edits.at(3);
  EXPECT_EQ(field->owner, nullptr);
  EXPECT_EQ(edit.GetTextColor(), kSystemHighlightColor);
  EXPECT_EQ(edit.GetBackColor(), 0x123456u);
  edit.SetText("Playing...");
  EXPECT_EQ(field->text, "Playing...");
  edit.Hide();
  EXPECT_FALSE(field->visible);
  EXPECT_FALSE(edit.IsVisible());
}

}  // namespace
}  // namespace tessarine::fakes
