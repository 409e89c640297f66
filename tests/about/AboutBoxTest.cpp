// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/AboutBox.h"

#include <gtest/gtest.h>

#include "fakes/PlatformFakes.h"
#include "fakes/RecordingHyperlinkHost.h"
#include "platform/DialogUnits.h"

namespace tessarine {
namespace {

using namespace fakes;

using fakes::RecordingHyperlinkHost;

// Checks how dialog units round to pixels, then drives an about box with made-up clicks, pointer
// moves and timer ticks. The box reports to a recording host and opens addresses through a fake
// shell, and the tests read both afterwards. The fixture runs Init before each test body, so the
// link is already attached when the first event arrives.
TEST(DialogUnits, ConvertForTheEightPointDialogFont) {
  struct Case {
    int units;
    int x;
    int y;
  };
  // Across, a unit is 1.5 pixels and down it is 1.625, rounded to nearest with halves away from
  // zero: 3 units across give 4.5, so 5, and -3 give -5; 334 down give 542.75, so 543.
  for (const Case& c : {Case{0, 0, 0}, Case{3, 5, 5}, Case{11, 17, 18}, Case{43, 65, 70},
                        Case{160, 240, 260}, Case{334, 501, 543}, Case{122, 183, 198},
                        Case{-3, -5, -5}}) {
    EXPECT_EQ(DialogUnits::ToPixelsX(c.units), c.x) << c.units;
    EXPECT_EQ(DialogUnits::ToPixelsY(c.units), c.y) << c.units;
  }
}

TEST(AboutBox, TheLinkAreaLiesOverTheLeftOfThePicture) {
  const AboutRect link = AboutBox::LinkRect();
  EXPECT_EQ(link.x, 0);
  EXPECT_EQ(link.y, 70);
  EXPECT_EQ(link.width, 240);
  EXPECT_EQ(link.height, 18);
  EXPECT_LE(link.x + link.width, AboutBox::kPictureWidth);
  EXPECT_LE(link.y + link.height, AboutBox::kPictureHeight);
}

class AboutBoxShown : public ::testing::Test {
 protected:
  void SetUp() override { linkText = box.Init(host); }
  fakes::FakeShell shell;
  // The box is built from shell, so shell has to be declared before it.
  AboutBox box{shell};
  RecordingHyperlinkHost host;
  std::string linkText;
};

TEST_F(AboutBoxShown, StartsAsAnInvisibleNeverUnderlinedLinkToTheProductPage) {
  EXPECT_EQ(linkText, " ");
  EXPECT_EQ(box.Link().url, AboutBox::Homepage());
  EXPECT_EQ(host.tooltip, AboutBox::Homepage());
  EXPECT_EQ(box.Link().underlineMode, HyperlinkLabel::kUnderlineNever);
  EXPECT_FALSE(box.Link().visited);
  EXPECT_NE(std::string(AboutBox::Homepage()).find("://"), std::string::npos);
}

TEST_F(AboutBoxShown, ClicksOnTheLinkFollowItAndClicksElsewhereClose) {
  struct Case {
    int x, y;
    bool closes;
  };
  // The link takes in its left and top edges but not its right and bottom ones: 0 + 240 makes x
  // 239 a hit and 240 a miss, 70 + 18 makes y 87 a hit and 88 a miss.
  for (const Case& c : {Case{0, 70, false}, Case{239, 87, false}, Case{120, 80, false},
                        Case{240, 80, true}, Case{10, 69, true}, Case{10, 88, true},
                        Case{400, 150, true}, Case{-5, 75, true}, Case{900, -40, true}}) {
    shell.openedUrls.clear();
    EXPECT_EQ(box.OnLeftButtonDown(c.x, c.y), c.closes) << c.x << "," << c.y;
    EXPECT_EQ(shell.openedUrls.size(), c.closes ? 0u : 1u) << c.x << "," << c.y;
  }
  EXPECT_TRUE(box.Link().visited);
}

TEST_F(AboutBoxShown, ThePointerShowsTheHandOverTheLinkAndHoversIt) {
  EXPECT_EQ(box.OnMouseMove(300, 100), "NOCUR");
  EXPECT_FALSE(box.Link().hovering);
  EXPECT_EQ(box.OnMouseMove(100, 75), "HANDCUR");
  EXPECT_TRUE(box.Link().hovering);
  box.OnHoverTimer(100, 76);
  EXPECT_TRUE(box.Link().hovering);
  // The link's last row is 87, so y 120 ends the hover and stops the timer.
  box.OnHoverTimer(100, 120);
  EXPECT_FALSE(box.Link().hovering);
  EXPECT_FALSE(host.timerRunning);
}

TEST_F(AboutBoxShown, ALinkThatCannotBeOpenedKeepsTheBoxOpenAndSaysWhy) {
  shell.openUrlResult = 2;
  EXPECT_FALSE(box.OnLeftButtonDown(5, 75));
  EXPECT_EQ(host.warnings, std::vector<std::string>{"Unable to open hyperlink:\n\nThe specified file was not found."
                                                    "\n\nThe page's address:\n" +
                                                    std::string(AboutBox::Homepage())});
}

}  // namespace
}  // namespace tessarine
