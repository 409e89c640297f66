// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/FakeWidgetHost.h"
#include "widgets/MBmpButton.h"
#include "widgets/MButton.h"
#include "widgets/MPicture.h"
#include "widgets/MToggleButton.h"

namespace tessarine {
namespace {

using namespace fakes;

// Checks plain, toggle and image buttons on a fake host: which events report a click, when the
// look changes, and what is painted. A press takes the global capture pointer, moves change the
// pressed look as the pointer leaves and returns, and a release reports the id only if the button
// is still pressed. The fixture clears that pointer before each test. A look change by mouse is
// drawn at once on a canvas lent by the host, while host.Paint() repaints everything. The four
// colours differ so that a pixel shows which look painted it.
constexpr ColorRef kText = 0x000001, kBack = 0x000002, kPressedText = 0x000003, kPressedBack = 0x000004;

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { capturedWidget = nullptr; }
  FakeWidgetHost host;
};

TEST_F(ButtonTest, PressDragOffAndBackThenReleaseNotifies) {
  MButton b;
  b.Create(5, "go", 10, 10, 40, 20, &host);
  b.SetStateColors(kText, kBack, kPressedText, kPressedBack);

  EXPECT_EQ(host.Route(EventDown, 15, 15), 5);
  EXPECT_TRUE(b.IsPressed());
  EXPECT_EQ(capturedWidget, &b);
  EXPECT_EQ(host.canvasesLent, 1);  // the press is drawn at once

  // Unlike a bar, a button reports nothing for moves, even while it holds the capture.
  EXPECT_EQ(host.Route(EventMove, 100, 100), 0);
  EXPECT_FALSE(b.IsPressed());
  EXPECT_FALSE(b.IsPointerInside());
  EXPECT_EQ(capturedWidget, &b);

  // The last pixel inside: the right and bottom edges, 50 and 30, are exclusive.
  EXPECT_EQ(host.Route(EventMove, 49, 29), 0);
  EXPECT_TRUE(b.IsPressed());
  // One canvas for each change of look: pressed, released on leaving, pressed again on return.
  EXPECT_EQ(host.canvasesLent, 3);

  EXPECT_EQ(host.Route(EventUp, 49, 29), 5);
  EXPECT_FALSE(b.IsPressed());
  EXPECT_EQ(capturedWidget, nullptr);
}

TEST_F(ButtonTest, DragOffAndReleaseOverAnotherButtonNotifiesNothing) {
  // Whichever of the two is newer, and so asked first, nothing is reported.
  for (bool pressOlder : {true, false}) {
    SCOPED_TRACE(pressOlder);
    // SetUp runs once for both passes, so a capture left over by a failed first pass would point
    // to a button already destroyed.
    capturedWidget = nullptr;
    MButton older, newer;
    // Creation order matters: the newer button is asked first, so the release reaches the pair in
    // a different order in each pass.
    older.Create(1, "", 0, 0, 20, 20, &host);
    newer.Create(2, "", 30, 0, 20, 20, &host);
    const int pressX = pressOlder ? 5 : 35, releaseX = pressOlder ? 35 : 5;
    ASSERT_NE(host.Route(EventDown, pressX, 5), 0);
    EXPECT_EQ(host.Route(EventMove, releaseX, 5), 0);
    EXPECT_EQ(host.Route(EventUp, releaseX, 5), 0);
    EXPECT_FALSE(older.IsPressed());
    EXPECT_FALSE(newer.IsPressed());
    EXPECT_EQ(capturedWidget, nullptr);
  }
}

TEST_F(ButtonTest, ReleaseOutsideWithoutMovingLeavesTheButtonToTheNextMoveAndUp) {
  MButton b;
  b.Create(5, "", 10, 10, 20, 20, &host);
  ASSERT_EQ(host.Route(EventDown, 15, 15), 5);
  // No move came before this release, so the button has not yet learned that the pointer left it.
  EXPECT_EQ(host.Route(EventUp, 200, 200), 0);
  EXPECT_EQ(host.Route(EventMove, 200, 200), 0);
  EXPECT_FALSE(b.IsPressed());
  // The move above took away the pressed look, so this release is no click although it lies inside
  // the button. It must still give up the capture.
  EXPECT_EQ(host.Route(EventUp, 15, 15), 0);  // clears the abandoned press
  EXPECT_EQ(capturedWidget, nullptr);
}

TEST_F(ButtonTest, RightButtonGivesContextWithoutChangingTheLook) {
  MButton b;
  b.Create(5, "", 10, 10, 20, 20, &host);
  // HandleMouse is called directly to see the kind of result, which Route reduces to an id.
  EXPECT_EQ(b.HandleMouse(EventRightDown, 12, 12), ResultContext);
  EXPECT_EQ(b.HandleMouse(EventRightDown, 40, 12), ResultNone);
  EXPECT_FALSE(b.IsPressed());
  EXPECT_EQ(host.canvasesLent, 0);
  b.Hide();
  EXPECT_EQ(b.HandleMouse(EventDown, 12, 12), ResultNone);  // hidden buttons take nothing
}

TEST_F(ButtonTest, PressedTextButtonShowsABandAndShiftsItsCaption) {
  MButton b;
  b.Create(5, "ok", 10, 10, 40, 20, &host);
  // No pressed colours are set here, so the pressed look has to come from the bands, drawn in the
  // text colour, and the shifted caption.
  b.SetColors(kText, kBack);
  b.Press();
  host.Paint();
  EXPECT_EQ(host.screen.At(10, 10), kText);
  EXPECT_EQ(host.screen.At(11, 29), kText);  // left band, two pixels wide
  EXPECT_EQ(host.screen.At(49, 11), kText);  // top band
  EXPECT_TRUE(host.screen.AllOf({12, 12, 50, 30}, kBack));
  // Bands and background must not overlap, or some pixel would be painted twice.
  EXPECT_EQ(host.screen.MaxPaintCount(), 1);
  ASSERT_EQ(host.screen.Texts().size(), 1u);
  EXPECT_EQ(host.screen.Texts()[0].rect, (Rect{12, 12, 50, 30}));

  b.Release();
  host.Paint();
  EXPECT_TRUE(host.screen.AllOf({10, 10, 50, 30}, kBack));
  // Index 0 now holds the new caption, so the list of texts starts afresh with a paint.
  EXPECT_EQ(host.screen.Texts()[0].rect, (Rect{10, 10, 50, 30}));
}

TEST_F(ButtonTest, ToggleThatIsOnShowsReleasedWhileHeldAndTurnsOffOnRelease) {
  MToggleButton t;
  // Both states use the same image, so only the colours can tell them apart. The size, 30 x 30,
  // comes from that image.
  t.CreateBitmapButton(9, "", 100, 50, &host, "KEYUP", "KEYUP");
  ASSERT_EQ(t.GetRect(), (Rect{100, 50, 130, 80}));
  t.SetStateColors(kText, kBack, kPressedText, kPressedBack);
  t.SetOn(true);
  // Key image: the top band and the frame are 0 bits, the inner area 1 bits.
  host.Paint();
  EXPECT_EQ(host.screen.At(100, 50), kPressedText);
  EXPECT_EQ(host.screen.At(115, 70), kPressedBack);

  ASSERT_EQ(host.Route(EventDown, 110, 60), 9);
  EXPECT_EQ(host.screen.At(100, 50), kText);  // drawn at once, released look
  EXPECT_EQ(host.screen.At(115, 70), kBack);
  // Holding changes only the look; the state flips on release.
  EXPECT_TRUE(t.IsOn());

  EXPECT_EQ(host.Route(EventUp, 110, 60), 9);
  EXPECT_FALSE(t.IsOn());
  EXPECT_EQ(capturedWidget, nullptr);
  host.Paint();
  EXPECT_EQ(host.screen.At(115, 70), kBack);
  EXPECT_EQ(t.GetClassName(), "MToggleButton");
}

TEST_F(ButtonTest, MissingNamesGiveAOnePixelButtonAndNoCursor) {
  MBmpButton b;
  b.CreateBitmapButton(3, "", 40, 40, &host, "NOSUCHBITMAPUP", "NOSUCHBITMAPDN");
  b.SetColors(kText, kBack);
  b.SetCursorByName("NOSUCHCURSOR");
  EXPECT_FALSE(b.GetUpBitmap().IsLoaded());
  EXPECT_EQ(b.GetRect(), (Rect{40, 40, 41, 41}));
  EXPECT_EQ(b.GetCursor(), nullptr);
  // The button lies under the pointer but has no cursor to offer, hence 0.
  EXPECT_EQ(WidgetRegistry::UpdateCursorAt(EventMove, 40, 40, &host), 0);

  host.Paint();
  // Summing over the whole screen shows that the single pixel at (40, 40) was painted once and
  // nothing else was touched.
  int painted = 0;
  for (int y = 0; y < host.screen.Height(); ++y)
    for (int x = 0; x < host.screen.Width(); ++x) painted += host.screen.PaintCount(x, y);
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(host.screen.PaintCount(40, 40), 1);

  MPicture p;
  p.CreatePicture(0, "", 0, 0, &host, "NOSUCHPICTURE");
  EXPECT_EQ(p.GetRect(), (Rect{0, 0, 1, 1}));
}

}  // namespace
}  // namespace tessarine
