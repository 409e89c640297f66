// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/FakeWidgetHost.h"
#include "widgets/MKeyGrid.h"

namespace tessarine {
namespace {

using namespace fakes;

class KeyGridTest : public ::testing::Test {
 protected:
  void SetUp() override { capturedWidget = nullptr; }
  FakeWidgetHost host;
  MKeyGrid grid;
};

TEST_F(KeyGridTest, RowsBelowTheFirstStartAtFixedPositions) {
  struct Case {
    int gridX, key, x, y;
    const char* text;
  } cases[] = {
      {3, 0, 3, 155, "`"},   {3, 12, 375, 155, "="}, {3, 13, 50, 186, "q"}, {3, 25, 422, 186, "\\"},
      {3, 26, 66, 217, "a"}, {3, 37, 82, 248, "z"},  {3, 46, 361, 248, "/"},
      // Created elsewhere, only the first row follows the grid's x.
      {120, 0, 120, 155, "`"}, {120, 13, 50, 186, "q"}, {120, 26, 66, 217, "a"}, {120, 37, 82, 248, "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gridX << " key " << c.key);
    MKeyGrid g;
    g.CreateGrid(2000, c.gridX, 155, &host);
    MKey& key = g.GetKey(c.key);
    EXPECT_EQ(key.GetRect(), (Rect{c.x, c.y, c.x + 30, c.y + 30}));
    EXPECT_EQ(key.GetId(), 2000 + c.key);
    EXPECT_EQ(key.GetText(), c.text);
    EXPECT_EQ(key.GetCharLabel().GetRect(), (Rect{c.x + 1, c.y + 12, c.x + 29, c.y + 29}));
    EXPECT_EQ(key.GetNumberLabel().GetRect(), (Rect{c.x + 1, c.y + 1, c.x + 29, c.y + 12}));
  }
}

TEST_F(KeyGridTest, LabelsTakeTheirFontsAndAlignments) {
  grid.CreateGrid(2000, 3, 155, &host);
  MLabel& number = grid.GetKey(5).GetNumberLabel();
  EXPECT_EQ(number.GetText(), "23");
  EXPECT_EQ(number.GetFontName(), "Arial");
  EXPECT_EQ(number.GetPointSize(), 70);
  EXPECT_EQ(number.GetHAlign(), text_format::kLeft);
  EXPECT_EQ(number.GetVAlign(), text_format::kTop);
  MLabel& character = grid.GetKey(5).GetCharLabel();
  EXPECT_EQ(character.GetFontName(), "System");
  EXPECT_EQ(character.GetPointSize(), 90);

  grid.GetKey(5).SetNumber(12);
  EXPECT_EQ(number.GetText(), "12");
  struct Case {
    const char* word;
    unsigned h, v;
  } cases[] = {{"left", text_format::kLeft, text_format::kVCenter},
               {"Left", text_format::kCenter, text_format::kVCenter},
               {"right", text_format::kRight, text_format::kVCenter},
               {"top", text_format::kCenter, text_format::kTop},
               {"bottom", text_format::kCenter, text_format::kBottom},
               {"BOTTOM", text_format::kCenter, text_format::kVCenter}};
  for (const Case& c : cases) {
    MLabel label;
    label.SetHAlign(c.word);
    label.SetVAlign(c.word);
    EXPECT_EQ(label.GetHAlign(), c.h) << c.word;
    EXPECT_EQ(label.GetVAlign(), c.v) << c.word;
  }
}

TEST_F(KeyGridTest, SelectionOutOfRangeLeavesNoKeySelected) {
  grid.CreateGrid(2000, 3, 155, &host);
  EXPECT_EQ(grid.GetSelected(), 0);
  EXPECT_TRUE(grid.GetKey(0).IsOn());
  for (int outside : {-1, 47}) {
    grid.Select(5);
    grid.Select(outside);
    EXPECT_EQ(grid.GetSelected(), outside);
    for (int i = 0; i < kGridKeyCount; ++i) EXPECT_FALSE(grid.GetKey(i).IsOn()) << i;
  }
}

TEST_F(KeyGridTest, ClickingSelectsAndTheSelectedKeyStaysSelected) {
  grid.CreateGrid(2000, 3, 155, &host);
  // What the controller does with a completed click on a key.
  auto click = [&](int x, int y) {
    const int pressed = host.Route(EventDown, x, y);
    const int released = host.Route(EventUp, x, y);
    if (released) grid.SelectById(released);
    return pressed == released ? released : -1;
  };
  EXPECT_EQ(click(55, 200), 2013);  // the character label on top is passive
  EXPECT_EQ(grid.GetSelected(), 13);
  EXPECT_TRUE(grid.GetKey(13).IsOn());
  EXPECT_FALSE(grid.GetKey(0).IsOn());
  EXPECT_EQ(click(55, 200), 2013);
  EXPECT_EQ(grid.GetSelected(), 13);
  EXPECT_TRUE(grid.GetKey(13).IsOn());
  EXPECT_EQ(host.Route(EventDown, 33, 160), 0);  // the gap between two keys
}

// Each colour of a key numbered by its place, so a mix-up shows.
constexpr KeyColors kNumbered{.text = 1, .back = 2, .pressedText = 3, .pressedBack = 4,
                              .labelText = 5, .labelTextDown = 6, .latchedText = 7, .latchedBack = 8,
                              .soundingText = 9, .soundingBack = 10, .mutedText = 11, .mutedBack = 12};

TEST_F(KeyGridTest, SelectedSoundingKeyShowsDownColoursAndTheSoundingBand) {
  grid.CreateGrid(2000, 3, 155, &host);
  MKey& key = grid.GetKey(0);
  key.SetKeyColors(kNumbered);
  key.SetIndicator(1);
  host.Paint();  // the key passes its colours to its labels...
  EXPECT_EQ(key.GetCharLabel().GetTextColor(), 6u);
  EXPECT_EQ(key.GetCharLabel().GetBackColor(), 4u);
  EXPECT_EQ(key.GetNumberLabel().GetTextColor(), 9u);
  EXPECT_EQ(key.GetNumberLabel().GetBackColor(), 10u);
  host.Paint();  // ...which show them on the next pass
  EXPECT_EQ(host.screen.At(18, 175), 4u);
  EXPECT_EQ(host.screen.At(8, 160), 10u);
  EXPECT_EQ(host.screen.At(3, 155), 3u);  // the key's frame in the pressed text colour

  // Painting only the labels' area leaves the key clipped out, so the
  // repaint sequence ends there.
  host.invalidations.clear();
  host.Paint(Union(key.GetNumberLabel().GetRect(), key.GetCharLabel().GetRect()));
  EXPECT_TRUE(host.invalidations.empty());

  grid.GetKey(1).SetKeyColors(kNumbered);
  grid.GetKey(1).SetIndicator(3);
  host.Paint();
  EXPECT_EQ(grid.GetKey(1).GetCharLabel().GetBackColor(), 2u);  // up: the normal back colour
  EXPECT_EQ(grid.GetKey(1).GetNumberLabel().GetBackColor(), 12u);
}

// An indicator change asks for its key's rectangle alone (the labels lie
// inside it), and one paint of that rectangle shows it: the labels take the
// key's colours before anything draws, so the paint asks for no more.
TEST_F(KeyGridTest, IndicatorChangeRepaintsItsKeyAloneInOnePass) {
  grid.CreateGrid(2000, 3, 155, &host);
  for (int i = 0; i < kGridKeyCount; ++i) grid.GetKey(i).SetKeyColors(kNumbered);
  host.Paint();
  struct Case {
    int key, state;
    ColorRef band;  // the number band's back colour
  } cases[] = {{14, 1, 10}, {14, 2, 8}, {14, 3, 12}, {14, 0, 1}, {40, 3, 12}, {0, 1, 10}, {0, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " state " << c.state);
    MKey& key = grid.GetKey(c.key);
    host.invalidations.clear();
    key.SetIndicator(c.state);
    ASSERT_EQ(host.invalidations.size(), 1u);
    EXPECT_EQ(host.invalidations[0].rect, key.GetRect());
    EXPECT_FALSE(host.invalidations[0].erase);
    host.Paint(key.GetRect());
    EXPECT_EQ(host.invalidations.size(), 1u);  // the paint asked for nothing more
    const Rect band = key.GetNumberLabel().GetRect();
    // Idle, the band is the key face: its text colour, or key 0's pressed one (it is selected).
    EXPECT_EQ(host.screen.At(band.right - 2, band.top + 1), c.band);
    key.SetIndicator(c.state);  // no change, no repaint
    EXPECT_EQ(host.invalidations.size(), 1u);
  }
}

}  // namespace
}  // namespace tessarine
