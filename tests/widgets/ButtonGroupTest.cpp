// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "fakes/FakeWidgetHost.h"
#include "widgets/MButtonGroup.h"

namespace tessarine {
namespace {

using namespace fakes;

// Checks a group of buttons of which one is selected: how the buttons are named, numbered and
// placed, how selection and clicks change their look, and how hiding, showing and swatch colours
// reach them. The look is inverted from what the names suggest: the selected button has IsOn()
// false and is drawn up, while the others are on. The group does not select by itself when a
// button is clicked; the caller takes the id that the host's Route returns and passes it to
// SelectById.
class ButtonGroupTest : public ::testing::Test {
 protected:
  void SetUp() override { capturedWidget = nullptr; }
  FakeWidgetHost host;
};

// The last argument of CreateGroup decides whether the buttons share one pair of images (true) or
// have the button's number, counted from 1, in the image name (false). Ids follow the group's own:
// group 1130 gives 1131 to 1134.
TEST_F(ButtonGroupTest, ImageNamesAndDefaultPlaces) {
  MButtonGroup modes, swatches;
  modes.CreateGroup(1130, "LOOPCTRL", 95, 37, &host, 4, false);
  swatches.CreateGroup(3040, "SWATCHCTRL", 0, 0, &host, 5, true);
  for (int i = 0; i < 4; ++i) {
    MGroupButton& b = modes.GetButton(i);
    const std::string n = std::to_string(i + 1);
    EXPECT_EQ(b.GetUpBitmap().GetName(), "LOOPCTRL" + n + "UP");
    EXPECT_EQ(b.GetDownBitmap().GetName(), "LOOPCTRL" + n + "DN");
    EXPECT_EQ(b.GetId(), 1131 + i);
    EXPECT_EQ(b.GetRect().left, 95);
    EXPECT_EQ(b.GetRect().top, 144 - 20 * i);  // whatever the group's y
    EXPECT_EQ(b.GetCursor(), nullptr);        // "GENCUR" is not a resource
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(swatches.GetButton(i).GetUpBitmap().GetName(), "SWATCHCTRLUP");
    EXPECT_EQ(swatches.GetButton(i).GetDownBitmap().GetName(), "SWATCHCTRLDN");
  }
  EXPECT_EQ(modes.GetSelected(), 0);
  EXPECT_EQ(modes.GetHighlighted(), -1);
  EXPECT_FALSE(modes.GetButton(0).IsOn());
  EXPECT_TRUE(modes.GetButton(1).IsOn());
  // The group itself stays invisible; only its buttons are shown.
  EXPECT_FALSE(modes.IsVisible());
  EXPECT_EQ(modes.GetClassName(), "MWnd");
}

TEST_F(ButtonGroupTest, SelectionOutOfRangeLeavesNoButtonLit) {
  MButtonGroup g;
  g.CreateGroup(1130, "LOOPCTRL", 95, 37, &host, 4, false);
  for (int outside : {4, -1}) {
    // Each pass first lights a button, so that the selection outside the range has something to
    // put out.
    g.Select(2);
    EXPECT_FALSE(g.GetButton(2).IsOn());
    g.Select(outside);
    EXPECT_EQ(g.GetSelected(), outside);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(g.GetButton(i).IsOn()) << i;
  }
}

TEST_F(ButtonGroupTest, ClickSelectsAndClickingTheSelectedButtonKeepsIt) {
  MButtonGroup g;
  g.CreateGroup(1130, "LOOPCTRL", 95, 37, &host, 4, false);
  const int places[4][2] = {{95, 37}, {130, 37}, {95, 72}, {130, 72}};
  for (int i = 0; i < 4; ++i) g.MoveButton(i, places[i][0], places[i][1]);
  EXPECT_EQ(g.GetButton(3).GetRect(), (Rect{130, 72, 158, 100}));
  // The group's rectangle follows its moved buttons and spans them all, from (95, 37) to the far
  // corner of button 3.
  EXPECT_EQ(g.GetRect(), (Rect{95, 37, 158, 100}));
  g.Select(1);

  // Plays the controller's part: the id from the release is what counts, and 0 means that no click
  // came about. The point (100, 80) lies in button 2, whose id is 1130 + 1 + 2 = 1133.
  auto click = [&](int x, int y) {
    host.Route(EventDown, x, y);
    const int id = host.Route(EventUp, x, y);
    if (id) g.SelectById(id);
    return id;
  };
  EXPECT_EQ(click(100, 80), 1133);
  EXPECT_EQ(g.GetSelected(), 2);
  EXPECT_FALSE(g.GetButton(2).IsOn());
  EXPECT_TRUE(g.GetButton(1).IsOn());
  EXPECT_EQ(click(100, 80), 1133);
  EXPECT_EQ(g.GetSelected(), 2);
  EXPECT_FALSE(g.GetButton(2).IsOn());
}

TEST_F(ButtonGroupTest, HidingAndShowingMovesEveryButtonButNeverTheGroupItself) {
  MButtonGroup g;
  g.CreateGroup(3040, "SWATCHCTRL", 0, 0, &host, 5, true);
  g.Hide();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(g.GetButton(i).IsVisible());
  EXPECT_EQ(host.Route(EventDown, 5, 150), 0);
  // Dropped so that only the repaints asked for by Show are counted.
  host.invalidations.clear();
  g.Show();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(g.GetButton(i).IsVisible());
  EXPECT_FALSE(g.IsVisible());
  // One for each of the five buttons; a sixth would mean that the group had asked for a repaint of
  // its own.
  EXPECT_EQ(host.invalidations.size(), 5u);
  for (const auto& inv : host.invalidations) EXPECT_NE(inv.rect, (Rect{0, 0, 10, 10}));
}

TEST_F(ButtonGroupTest, SwatchColoursPaintTheImagesOneBits) {
  const MonoImage* up = FindBitmap("SWATCHCTRLUP");
  ASSERT_NE(up, nullptr);
  MButtonGroup g;
  g.CreateGroup(3040, "SWATCHCTRL", 0, 0, &host, 5, true);
  g.MoveButton(1, 356, 14);
  // Selecting the button makes it use the up image, the one the loops below compare with.
  g.Select(1);  // drawn up
  g.GetButton(1).SetSwatchColors(0x010101, 0x4080C0);
  host.Paint();
  int ones = 0;
  for (int y = 0; y < up->height; ++y)
    for (int x = 0; x < up->width; ++x) {
      // A 0 bit takes the first swatch colour and a 1 bit the second.
      const ColorRef expected = up->At(x, y) ? 0x4080C0u : 0x010101u;
      EXPECT_EQ(host.screen.At(356 + x, 14 + y), expected);
      ones += up->At(x, y);
    }
  // An image without 1 bits would pass the loop without ever testing the second colour.
  EXPECT_GT(ones, 0);

  g.Highlight(1);  // a swatch looks the same highlighted
  host.Paint();
  EXPECT_EQ(g.GetHighlighted(), 1);
  EXPECT_TRUE(g.GetButton(1).IsHighlighted());
  for (int y = 0; y < up->height; ++y)
    for (int x = 0; x < up->width; ++x)
      ASSERT_EQ(host.screen.At(356 + x, 14 + y), up->At(x, y) ? 0x4080C0u : 0x010101u);
}

}  // namespace
}  // namespace tessarine
